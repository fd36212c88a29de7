/*
 * Reads the managers' JSON and YAML within fixed bounds and tests whether a find can be run. The
 * two file readers turn a failed read or parse into an empty optional, so callers skip a bad file
 * without handling exceptions. From a parsed map, yamlText picks single texts, which expandHome,
 * gameFileAt and prefixAbove turn into full paths. checkRunnable belongs last, once a find's game,
 * prefix and wine are filled in.
 */
#include "launch/ManagerFiles.h"

#include "files/FileAccess.h"
#include "launch/GameLocation.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>

#include <exception>
#include <string>

namespace managers {

std::optional<QJsonObject> readJsonObject(const QString& path) {
    const FileRead read = readRegularFile(path, kMaxManagerFileBytes);
    if (read.status != FileReadStatus::Ok)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<YAML::Node> readYamlMap(const QString& path) {
    const FileRead read = readRegularFile(path, kMaxManagerFileBytes);
    if (read.status != FileReadStatus::Ok)
        return std::nullopt;
    try {
        // The length is passed along, so a NUL byte in the file does not cut the text short.
        YAML::Node node = YAML::Load(std::string(read.bytes.constData(), read.bytes.size()));
        if (node.IsMap())
            return node;
    } catch (const std::exception&) {
        // Not YAML, or nested past the parser's depth limit: a file of something else.
    }
    return std::nullopt;
}

namespace {
// Const all the way: yaml-cpp's assignment of nodes writes through them.
QString textAt(const YAML::Node& node, const char* const* key, const char* const* end) {
    if (key == end)
        return node.IsScalar() ? QString::fromStdString(node.Scalar()) : QString();
    if (!node.IsMap())
        return {};
    const YAML::Node child = node[*key];
    return textAt(child, key + 1, end);
}
} // namespace

QString yamlText(const YAML::Node& node, std::initializer_list<const char*> keys) {
    try {
        // An absent key is an ordinary case here: the const lookup gives an invalid node, and
        // asking its type throws, which the catch turns into an empty text.
        return textAt(node, keys.begin(), keys.end());
    } catch (const std::exception&) {
        return {};
    }
}

QStringList folderNames(const QString& folder, bool (*wanted)(const QString& name)) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The cap counts entries read, not names kept, and sorting comes afterwards. In a larger
    // folder, the file system's order decides which names are seen.
    for (int read = 0; read < kMaxManagerFolderEntries && it.hasNext(); ++read) {
        it.next();
        if (wanted(it.fileName()))
            names << it.fileName();
    }
    names.sort();
    return names;
}

QString expandHome(const QString& path, const QString& home) {
    // With home "/home/me", "~/Games" becomes "/home/me/Games", while "~other/Games" stays as it
    // is.
    if (path == u'~' || path.startsWith(QStringLiteral("~/")))
        return home + path.mid(1);
    return path;
}

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

QString gameFileAt(const QString& path) {
    const QFileInfo info(path);
    // A relative path would be looked up from the launcher's working directory, so it is refused
    // before the disk is touched.
    if (!path.startsWith(u'/') || !isGameFileName(info.fileName()))
        return {};
    if (info.isFile())
        return info.absoluteFilePath();
    // Windows file names ignore case, and the managers' files were often written on Windows.
    return gameFileIn(info.path());
}

QString prefixAbove(const QString& folder) {
    QString at = QDir::cleanPath(folder);
    // For "/g/drive_c/app" this tests that folder, then "/g/drive_c", then "/g". The root is
    // tested too before the loop stops, since its parent is itself.
    for (int up = 0; up < 64 && at.startsWith(u'/'); ++up) {
        if (QFileInfo(at + QStringLiteral("/system.reg")).isFile())
            return at;
        if (at == u'/')
            break;
        at = QFileInfo(at).path();
    }
    return {};
}

void checkRunnable(ManagedGame& find) {
    // A problem set earlier tells more about the cause than the checks below, so it is kept.
    if (!find.problem.isEmpty())
        return;
    // The first failing check gives the message. Either registry file is enough for a prefix, and
    // a bare name such as "wine" is accepted without looking for the program.
    if (find.game.isEmpty() || !QFileInfo(find.game).isFile())
        find.problem = QStringLiteral("the game file is not there");
    else if (!find.prefix.startsWith(u'/') ||
             (!QFileInfo(find.prefix + QStringLiteral("/system.reg")).isFile() &&
              !QFileInfo(find.prefix + QStringLiteral("/user.reg")).isFile()))
        find.problem = QStringLiteral("its Wine prefix %1 is not there").arg(find.prefix);
    else if (find.wine.contains(u'/') &&
             !(QFileInfo(find.wine).isFile() && QFileInfo(find.wine).isExecutable()))
        find.problem = QStringLiteral("its Wine build %1 is not there").arg(find.wine);
    else if (find.wine.isEmpty())
        find.problem = QStringLiteral("no Wine build is named");
}

} // namespace managers
