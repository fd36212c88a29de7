/*
 * Reads the JSON and YAML files in which Wine managers describe their games, and judges whether a
 * game found there can be run. What a run of reads may cost is drawn from one Budget per thread,
 * which the outermost ReadScope makes and deletes, so a caller opens a scope before its first
 * read. A file goes through readBounded, then for YAML through cheap checks of the raw bytes, and
 * only then to the parser. The yaml functions take values from the tree and turn yaml-cpp's
 * exceptions into empty or absent results. The path functions turn those values into files, and
 * checkRunnable comes last, on a filled-in find.
 */
#include "launch/ManagerFiles.h"

#include "files/FileAccess.h"
#include "launch/GameLocation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace managers {

namespace {

// The numbers are what is left, not what was used: each reader takes its share away and refuses
// once too little remains.
struct Budget {
    int files = kMaxManagerFilesInAll;
    qint64 bytes = kMaxManagerBytesInAll;
    qint64 yamlBytes = kMaxManagerYamlBytesInAll;
    int entries = kMaxManagerEntriesInAll;
    int lists = kMaxManagerFolderLists;
    QHash<QString, QString> listed; // folder: the game file found there
    QSet<QString> said;             // what standard error was told
};

// The budget of the scope now open on this thread, owned by the outermost ReadScope; null outside
// one. As it is per thread, readers on two threads do not share bounds.
thread_local Budget* current = nullptr;
thread_local int depth = 0;

Budget& budget() {
    // A reader called outside any scope gets one of its own for the call.
    static thread_local Budget loose;
    if (!current) {
        // Refilled at every call, so outside a scope neither the bounds nor the cache of folders
        // carry over from one call to the next.
        loose = Budget{};
        return loose;
    }
    return *current;
}

// Why a file was not read; a bound in all is said once a start, for the first file past it.
void passOver(const QString& path, const QString& why, const char* bound = nullptr) {
    Budget& b = budget();
    // A bound's key leaves out the path, so a hundred files past the same bound make one line.
    // Without a bound the path is part of the key, and each file is told of once for each reason.
    const QString key = bound ? QLatin1String(bound) : path + why;
    if (b.said.contains(key))
        return;
    b.said.insert(key);
    std::fprintf(stderr, "bgate: passed over %s%s: %s\n", QFile::encodeName(path).constData(),
                 bound ? " and what follows" : "", QFile::encodeName(why).constData());
}

// A missing file costs nothing, since managers' files are probed for where they may not exist. Any
// other file costs one of the files even when its read fails, and its bytes only when it succeeds.
std::optional<QByteArray> readBounded(const QString& path) {
    Budget& b = budget();
    if (b.files <= 0 || b.bytes <= 0) {
        passOver(path,
                 QStringLiteral("the managers' files read at a start reach %1 files or "
                                "%2 bytes")
                     .arg(kMaxManagerFilesInAll)
                     .arg(kMaxManagerBytesInAll),
                 "files");
        return std::nullopt;
    }
    FileRead read = readRegularFile(path, kMaxManagerFileBytes);
    if (read.status == FileReadStatus::Missing)
        return std::nullopt;
    --b.files;
    if (read.status != FileReadStatus::Ok) {
        // The size is looked at only to explain the failure: a file over the limit is told of,
        // while other failures stay silent.
        if (QFileInfo(path).size() > kMaxManagerFileBytes)
            passOver(path, QStringLiteral("larger than %1 bytes, which no such file is")
                               .arg(kMaxManagerFileBytes));
        return std::nullopt;
    }
    b.bytes -= read.bytes.size();
    // The size is known only after the read, so the file that crosses the bound is read and then
    // dropped. With 100 bytes left, one of 150 leaves -50, and the check at the top refuses the
    // next; one of exactly 100 is still returned.
    if (b.bytes < 0) {
        passOver(path,
                 QStringLiteral("the managers' files read at a start pass %1 bytes")
                     .arg(kMaxManagerBytesInAll),
                 "files");
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// Whether the bytes name the game file: "jazz2.exe" in any case of its letters.
bool namesGameFile(const QByteArray& bytes) {
    static constexpr char name[] = "jazz2.exe";
    // Without the terminating zero: 9 characters, 5 before the dot and 4 from it on.
    constexpr qsizetype length = sizeof name - 1;
    for (qsizetype at = bytes.indexOf('.'); at >= 0; at = bytes.indexOf('.', at + 1)) {
        // The whole name must fit around the dot. In C:\JAZZ2.EXE, 12 bytes long, the dot is at 8,
        // so the name starts at 3 and ends at 12, which just fits.
        if (at < 5 || at + 4 > bytes.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < length && same; ++i) {
            const char c = bytes[at - 5 + i];
            same = (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == name[i];
        }
        // What stands around the name is not looked at, so "myjazz2.exe.bak" passes too. This only
        // saves parsing; the path itself must still be checked, as gameFileAt does.
        if (same)
            return true;
    }
    return false;
}

// The aliases of a YAML text ("*name" where a node may start): yaml-cpp takes each as the
// whole node it names, and a few of them nested name a tree far larger than the file.
int aliasesIn(const QByteArray& bytes) {
    int aliases = 0;
    for (qsizetype at = bytes.indexOf('*'); at >= 0; at = bytes.indexOf('*', at + 1)) {
        // The ends of the text count as blanks, so a star that opens the file can be an alias and
        // one that closes it cannot. "a: *x" counts, "2 * 3" and "a*b" do not. A star inside
        // quotes or a comment may count as well, so the number can be too high.
        const char before = at > 0 ? bytes[at - 1] : ' ';
        const char after = at + 1 < bytes.size() ? bytes[at + 1] : ' ';
        if ((before == ' ' || before == '\n' || before == '\t' || before == '[' || before == '{' ||
             before == ',' || before == ':' || before == '-') &&
            after != ' ' && after != '\n' && after != '\t' && after != ',' && after != ']' &&
            after != '}')
            ++aliases;
    }
    return aliases;
}

// Const all the way: yaml-cpp's assignment of nodes writes through them.
QString textAt(const YAML::Node& node, const char* const* key, const char* const* end) {
    // With no keys left, the node itself is the answer; a map or list there gives an empty text.
    if (key == end)
        return node.IsScalar() ? QString::fromStdString(node.Scalar()) : QString();
    if (!node.IsMap())
        return {};
    const YAML::Node child = yamlChild(node, *key);
    return textAt(child, key + 1, end);
}

} // namespace

ReadScope::ReadScope() {
    // Only the first scope on the thread makes a budget. One opened inside it draws on the same
    // numbers, so nesting never refills them.
    if (depth++ == 0)
        current = new Budget;
}

ReadScope::~ReadScope() {
    if (--depth == 0) {
        delete current;
        current = nullptr;
    }
}

std::optional<QJsonObject> readJsonObject(const QString& path) {
    const std::optional<QByteArray> bytes = readBounded(path);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // An array at the top is refused like broken JSON, and neither is told of on standard error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<YAML::Node> readYamlMap(const QString& path, bool namesGame) {
    // Once no YAML may be parsed, none is read either.
    if (budget().yamlBytes <= 0) {
        // Asked first so that a file that does not exist is not reported as passed over.
        if (QFileInfo::exists(path))
            passOver(path,
                     QStringLiteral("the YAML parsed at a start would pass %1 bytes")
                         .arg(kMaxManagerYamlBytesInAll),
                     "yaml");
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readBounded(path);
    // A file that does not name the game has used up its file and bytes by now, but takes nothing
    // from the YAML bound.
    if (!bytes || (namesGame && !namesGameFile(*bytes)))
        return std::nullopt;
    // Must come before the parse, as the tree is built there and a limit afterwards would be too
    // late.
    if (aliasesIn(*bytes) > kMaxManagerYamlAliases) {
        passOver(path, QStringLiteral("more than %1 YAML aliases").arg(kMaxManagerYamlAliases));
        return std::nullopt;
    }
    Budget& b = budget();
    if (bytes->size() > b.yamlBytes) {
        passOver(path,
                 QStringLiteral("the YAML parsed at a start would pass %1 bytes")
                     .arg(kMaxManagerYamlBytesInAll),
                 "yaml");
        return std::nullopt;
    }
    // Charged before parsing, so a file that turns out not to be YAML has spent its share as well.
    b.yamlBytes -= bytes->size();
    try {
        // The length is passed along so that a zero byte in the file does not cut the text short.
        // An empty file parses to a null, which is no map, and so gives none.
        YAML::Node node = YAML::Load(std::string(bytes->constData(), bytes->size()));
        if (node.IsMap())
            return node;
    } catch (const std::exception&) {
        // Not YAML, or nested past the parser's depth limit: a file of something else.
    }
    return std::nullopt;
}

bool takeEntries(qsizetype count, const QString& path) {
    Budget& b = budget();
    if (count > kMaxManagerFileEntries) {
        passOver(path,
                 QStringLiteral("more than %1 entries in one list").arg(kMaxManagerFileEntries));
        return false;
    }
    if (count > b.entries) {
        passOver(path,
                 QStringLiteral("the managers' files read at a start reach %1 entries")
                     .arg(kMaxManagerEntriesInAll),
                 "entries");
        // The rest is given up, so reading stops here instead of going on with whichever lists are
        // short enough: with 10 left, a list of 12 is refused, and so is one of 3 after it. An
        // empty list still passes.
        b.entries = 0;
        return false;
    }
    // The count is at most b.entries here, which is an int, so the cast loses nothing.
    b.entries -= static_cast<int>(count);
    return true;
}

YAML::Node yamlChild(const YAML::Node& map, const char* key) {
    // A default node would be a defined null: none must be told from a null value.
    YAML::Node found(YAML::NodeType::Undefined);
    try {
        // Anything but a map gives the undefined node, so calls can be nested without checking the
        // section between them.
        if (!map.IsMap())
            return found;
        for (auto it = map.begin(); it != map.end(); ++it) {
            // The loop goes on after a match, which is what makes the last of two equal keys win.
            // reset points found at the entry; a plain assignment would, at a second match, write
            // into the tree through the first one.
            if (it->first.IsScalar() && it->first.Scalar() == key)
                found.reset(it->second);
        }
    } catch (const std::exception&) {
        return YAML::Node(YAML::NodeType::Undefined);
    }
    return found;
}

QString yamlText(const YAML::Node& node, std::initializer_list<const char*> keys) {
    try {
        return textAt(node, keys.begin(), keys.end());
    } catch (const std::exception&) {
        // Empty stands for a missing key, a value that is no scalar and an empty text alike; a
        // caller that must tell them apart uses yamlChild.
        return {};
    }
}

std::optional<Variables> yamlScalars(const YAML::Node& map, const QString& path) {
    Variables found;
    try {
        // A section that is absent or left blank is an empty list, not a failure; none is kept for
        // one that cannot be read whole.
        if (!map.IsDefined() || map.IsNull())
            return found;
        // The whole map is charged at once, including the entries that the loop then leaves out.
        if (!map.IsMap() || !takeEntries(static_cast<qsizetype>(map.size()), path))
            return std::nullopt;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it->first.IsScalar() || !(it->second.IsScalar() || it->second.IsNull()))
                continue;
            // A key with nothing after it becomes a variable set to an empty text, which is not
            // the same as one left unset.
            setVariable(found, QString::fromStdString(it->first.Scalar()),
                        it->second.IsNull() ? QString()
                                            : QString::fromStdString(it->second.Scalar()));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return found;
}

bool yamlTruth(const YAML::Node& node, bool absent) {
    try {
        if (!node.IsDefined())
            return absent;
        if (node.IsNull())
            return false;
        // A list or map is true when it holds something, as in Python.
        if (!node.IsScalar())
            return node.size() > 0;
        const QString text = QString::fromStdString(node.Scalar());
        // A quoted scalar is a text, whatever it spells.
        if (node.Tag() == "!")
            return !text.isEmpty();
        // Only these spellings are false, so a bare "n" is a text and true. Unquoted no is false,
        // but "no" in quotes has already been answered as true above.
        static const QStringList no{
            QStringLiteral("false"), QStringLiteral("False"), QStringLiteral("FALSE"),
            QStringLiteral("no"),    QStringLiteral("No"),    QStringLiteral("NO"),
            QStringLiteral("off"),   QStringLiteral("Off"),   QStringLiteral("OFF"),
            QStringLiteral("~"),     QStringLiteral("null"),  QStringLiteral("Null"),
            QStringLiteral("NULL")};
        if (no.contains(text) || text.isEmpty())
            return false;
        bool number = false;
        const double value = text.toDouble(&number);
        // "0" and "0.0" are false and "2" is true; a text that is no number, such as "abc", is
        // true for not being empty.
        return !number || value != 0;
    } catch (const std::exception&) {
        return absent;
    }
}

void setVariable(Variables& variables, const QString& name, const QString& value) {
    // Names are compared with their case. A list filled only through here holds each name once,
    // which lets the lookups below stop at the first match.
    for (auto& [n, v] : variables) {
        if (n == name) {
            v = value;
            return;
        }
    }
    variables.append({name, value});
}

bool hasVariable(const Variables& variables, const QString& name) {
    for (const auto& [n, v] : variables) {
        if (n == name)
            return true;
    }
    return false;
}

QString variable(const Variables& variables, const QString& name) {
    for (const auto& [n, v] : variables) {
        if (n == name)
            return v;
    }
    // A variable set to an empty text gives the same answer; hasVariable tells the two apart.
    return {};
}

QStringList folderNames(const QString& folder, bool (*wanted)(const QString& name)) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The bound counts names read, not names wanted, and applies before the sort. In a larger
    // folder, which names are seen depends on the order the file system gives them in.
    for (int read = 0; read < kMaxManagerFolderEntries && it.hasNext(); ++read) {
        it.next();
        if (wanted(it.fileName()))
            names << it.fileName();
    }
    names.sort();
    return names;
}

QString gameFileInFolder(const QString& folder) {
    Budget& b = budget();
    // Looked up before the bound is checked, so a folder already listed is still answered when no
    // more may be. The key is the path as written: two spellings of one folder count as two.
    const auto known = b.listed.constFind(folder);
    if (known != b.listed.constEnd())
        return *known;
    if (b.lists <= 0) {
        passOver(folder,
                 QStringLiteral("the managers' files name more than %1 install folders")
                     .arg(kMaxManagerFolderLists),
                 "folders");
        return {};
    }
    --b.lists;
    const QString file = gameFileIn(folder);
    // An empty result is kept too, so a folder without the game is not listed again.
    b.listed.insert(folder, file);
    return file;
}

QString expandHome(const QString& path, const QString& home) {
    // With the home /home/u, "~/Games" becomes /home/u/Games, as mid(1) keeps the slash.
    // "~bob/Games" names another user's home and is left as it is.
    if (path == u'~' || path.startsWith(QStringLiteral("~/")))
        return home + path.mid(1);
    return path;
}

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

QString gameFileAt(const QString& path) {
    const QFileInfo info(path);
    // A relative path would be looked up from the launcher's current folder, so it is refused.
    if (!path.startsWith(u'/') || !isGameFileName(info.fileName()))
        return {};
    // An exact match is tried first, as it takes nothing from the bound on folder lists.
    if (info.isFile())
        return info.absoluteFilePath();
    // Windows file names ignore case, and the managers' files were often written on Windows.
    return gameFileInFolder(info.path());
}

QString prefixAbove(const QString& folder) {
    // Cleaned so that each step up drops one real name, not a "..", a "." or a trailing slash.
    // From /w/drive_c/Games it tries Games, then drive_c, then /w, and returns /w if system.reg
    // lies there.
    QString at = QDir::cleanPath(folder);
    for (int up = 0; up < 64 && at.startsWith(u'/'); ++up) {
        if (QFileInfo(at + QStringLiteral("/system.reg")).isFile())
            return at;
        // The root is its own parent, so going on would test it again until the count runs out.
        if (at == u'/')
            break;
        at = QFileInfo(at).path();
    }
    return {};
}

namespace {
// The Flatpak app whose own folders (~/.var/app/<id>) hold a path, as it is after its links;
// empty when none does.
QString flatpakAppOf(const QString& path, const QString& home) {
    // Both paths are resolved, so a link leading into an app's folders counts as lying there.
    // canonicalFilePath is empty for what does not exist, and that gives no app. The slash in the
    // comparison keeps a neighbour such as ~/.var/app2 out.
    const QString apps = QFileInfo(home + QStringLiteral("/.var/app")).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (apps.isEmpty() || real.isEmpty() || !real.startsWith(apps + u'/'))
        return {};
    // After /home/u/.var/app/, the path org.x/data/f is left, and its first part, org.x, is the
    // app.
    return real.mid(apps.size() + 1).section(u'/', 0, 0);
}
} // namespace

void checkRunnable(ManagedGame& find, const QString& home) {
    // A name no environment can hold, or a value with a zero in it, is no variable.
    find.variables.removeIf([](const QPair<QString, QString>& v) {
        return v.first.isEmpty() || v.first.contains(u'=') || v.first.contains(QChar(0)) ||
               v.second.contains(QChar(0));
    });
    // A problem the reader has already set is kept, as it says more than these checks could. The
    // variables above are cleaned even then.
    if (!find.problem.isEmpty())
        return;
    // Filled by stat within the chain below, once the prefix is known to be there. stat follows
    // links, so the owner is that of the folder a link leads to.
    struct stat owner {};
    if (find.game.isEmpty() || !QFileInfo(find.game).isFile())
        find.problem = QStringLiteral("the game file is not there");
    else if (!find.prefix.startsWith(u'/') ||
             (!QFileInfo(find.prefix + QStringLiteral("/system.reg")).isFile() &&
              !QFileInfo(find.prefix + QStringLiteral("/user.reg")).isFile()))
        find.problem = QStringLiteral("its Wine prefix %1 is not there").arg(find.prefix);
    else if (::stat(QFile::encodeName(find.prefix).constData(), &owner) != 0 ||
             owner.st_uid != ::getuid())
        // Wine itself refuses it: "... is not owned by you".
        find.problem = QStringLiteral("its Wine prefix %1 is not owned by you").arg(find.prefix);
    else if (find.wine.contains(u'/') && !find.wine.startsWith(u'/'))
        find.problem = QStringLiteral("its Wine build is named by the relative path %1, which "
                                      "names no fixed file")
                           .arg(find.wine);
    else if (find.wine.contains(u'/') &&
             !(QFileInfo(find.wine).isFile() && QFileInfo(find.wine).isExecutable()))
        find.problem = QStringLiteral("its Wine build %1 is not there").arg(find.wine);
    else if (find.wine.isEmpty())
        find.problem = QStringLiteral("no Wine build is named");
    // The next check resolves links, which works only for files that exist, so it follows the ones
    // above.
    if (!find.problem.isEmpty())
        return;
    // What lies in a Flatpak app's folders is writable from inside its sandbox: it runs there
    // or nowhere.
    for (const QString& path : {find.wine, find.game, find.prefix}) {
        // A bare program name such as "wine" is skipped: it is no path, and QFileInfo would look
        // for it in the current folder.
        const QString app = path.contains(u'/') ? flatpakAppOf(path, home) : QString();
        // A find with an empty sandbox runs outside any Flatpak, so every app's folders are
        // refused to it; one with a sandbox may use that app's folders alone.
        if (!app.isEmpty() && app != find.sandbox) {
            find.problem = QStringLiteral("%1 lies in the folders of the Flatpak %2 and runs only "
                                          "inside its sandbox")
                               .arg(path, app);
            return;
        }
    }
}

} // namespace managers
