// Bottles: each bottle a folder of bottles/ that is itself the Wine prefix, its bottle.yml
// naming its runner (Runner, Arch), the programs added to it (External_Programs: executable,
// path) and how they run (Parameters: sync, Environment_Variables, DLL_Overrides); the runners
// in runners/<name>/, a Proton build among them by its toolmanifest.vdf.
#include "launch/ManagerFiles.h"
#include "launch/WineManagers.h"

#include "files/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

using namespace managers;

namespace {

bool isBottleName(const QString& name) {
    return !name.startsWith(u'.');
}

// The program's file: a Unix path as it is, a Windows path through the bottle's drives.
QString programFile(const QString& path, const QString& bottle) {
    if (path.startsWith(u'/'))
        return path;
    if (path.size() < 3 || !path[0].isLetter() || path[1] != u':' ||
        (path[2] != u'\\' && path[2] != u'/'))
        return {};
    QString rest = path.mid(3);
    rest.replace(u'\\', u'/');
    if (rest.split(u'/').contains(QStringLiteral("..")))
        return {};
    // The drive's folder as Wine follows its link (c: is ../drive_c).
    const QString drive =
        QFileInfo(bottle + QStringLiteral("/dosdevices/") + path[0].toLower() + u':')
            .canonicalFilePath();
    return drive.isEmpty() ? QString() : drive + u'/' + rest;
}

// How Bottles runs a bottle's runner: the system's wine for sys-*, a Proton build's own wine in
// its dist/ or files/, else the runner's bin/wine (its wine64 in a 64-bit bottle, where it
// has one).
QString wineOf(const QString& runner, const QString& arch, const QString& root, QString& problem) {
    if (runner.startsWith(QStringLiteral("sys-")))
        return QStringLiteral("wine");
    if (!isPlainName(runner)) {
        problem = QStringLiteral("its runner \"%1\" is no folder name").arg(runner);
        return {};
    }
    const QString folder = root + QStringLiteral("/runners/") + runner;
    QString bin = folder + QStringLiteral("/bin/wine");
    const FileRead manifest =
        readRegularFile(folder + QStringLiteral("/toolmanifest.vdf"), kMaxManagerFileBytes);
    if (manifest.status == FileReadStatus::Ok && manifest.bytes.contains("proton")) {
        for (const char* dist : {"dist", "files"}) {
            if (QFileInfo(folder + u'/' + QLatin1String(dist)).isDir()) {
                bin = folder + u'/' + QLatin1String(dist) + QStringLiteral("/bin/wine");
                break;
            }
        }
    }
    if (arch == QLatin1String("win64") && QFileInfo(bin + QStringLiteral("64")).isFile())
        bin += QStringLiteral("64");
    return bin;
}

// A plain YAML scalar that PyYAML reads as a number, a yes or no, or nothing: no text.
bool isText(const YAML::Node& node) {
    if (!node.IsScalar())
        return false;
    if (node.Tag() == "!")
        return true;
    static const QRegularExpression other(
        QStringLiteral("^(?:[-+]?[0-9][0-9_]*(?:\\.[0-9_]*)?(?:[eE][-+]?[0-9]+)?|[-+]?\\.[0-9_]+|"
                       "0x[0-9a-fA-F_]+|0o?[0-7_]+|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN)|"
                       "yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF|"
                       "~|null|Null|NULL|)$"));
    return !other.match(QString::fromStdString(node.Scalar())).hasMatch();
}

// The variables Bottles sets for a bottle's programs: Environment_Variables (texts only), then
// WINEDLLOVERRIDES joined of theirs, DLL_Overrides and winemenubuilder off, and Parameters:
// sync's WINEESYNC or WINEFSYNC unless Environment_Variables set it.
std::optional<Variables> variablesOf(const YAML::Node& top, const QString& source) {
    Variables variables;
    const YAML::Node own = yamlChild(top, "Environment_Variables");
    if (own.IsDefined() && !own.IsNull()) {
        if (!own.IsMap() || !takeEntries(static_cast<qsizetype>(own.size()), source))
            return std::nullopt;
        for (auto it = own.begin(); it != own.end(); ++it) {
            if (isText(it->first) && isText(it->second))
                setVariable(variables, QString::fromStdString(it->first.Scalar()),
                            QString::fromStdString(it->second.Scalar()));
        }
    }
    const auto overrides = yamlScalars(yamlChild(top, "DLL_Overrides"), source);
    if (!overrides)
        return std::nullopt;
    QStringList parts;
    const QString given = variable(variables, QStringLiteral("WINEDLLOVERRIDES"));
    if (!given.trimmed().isEmpty())
        parts << given;
    for (const auto& [dll, mode] : *overrides)
        parts << dll + u'=' + mode;
    parts << QStringLiteral("winemenubuilder=''");
    setVariable(variables, QStringLiteral("WINEDLLOVERRIDES"), parts.join(u';'));
    const QString sync = yamlText(top, {"Parameters", "sync"});
    for (const auto& [choice, name] : {std::pair{"esync", "WINEESYNC"}, {"fsync", "WINEFSYNC"}}) {
        if (sync == QLatin1String(choice) && !hasVariable(variables, QLatin1String(name)))
            setVariable(variables, QLatin1String(name), QStringLiteral("1"));
    }
    return variables;
}

} // namespace

std::vector<ManagedGame> bottlesGames(const QString& root, const QString& manager,
                                      const QString& sandbox, const QString& home) {
    ReadScope scope;
    std::vector<ManagedGame> found;
    const QString bottles = root + QStringLiteral("/bottles");
    for (const QString& name : folderNames(bottles, isBottleName)) {
        const QString bottle = bottles + u'/' + name;
        const QString source = bottle + QStringLiteral("/bottle.yml");
        const auto config = readYamlMap(source, true);
        if (!config)
            continue;
        try {
            const YAML::Node& top = *config;
            const YAML::Node programs = yamlChild(top, "External_Programs");
            if (!programs.IsMap() || !takeEntries(static_cast<qsizetype>(programs.size()), source))
                continue;
            // A program's id given twice is one program, in its first place with its last value.
            std::vector<std::pair<std::string, YAML::Node>> entries;
            for (auto it = programs.begin(); it != programs.end(); ++it) {
                const std::string id = it->first.IsScalar() ? it->first.Scalar() : std::string();
                auto same = std::find_if(entries.begin(), entries.end(),
                                         [&](const auto& e) { return e.first == id; });
                if (same == entries.end())
                    entries.emplace_back(id, it->second);
                else
                    same->second.reset(it->second);
            }
            for (const auto& [id, program] : entries) {
                const QString game = gameFileAt(programFile(yamlText(program, {"path"}), bottle));
                if (game.isEmpty())
                    continue;
                ManagedGame find;
                find.manager = manager;
                find.source = source;
                find.game = game;
                find.prefix = bottle;
                find.sandbox = sandbox;
                find.wine =
                    wineOf(yamlText(top, {"Runner"}), yamlText(top, {"Arch"}), root, find.problem);
                if (const auto variables = variablesOf(top, source))
                    find.variables = *variables;
                else
                    find.problem = QStringLiteral("its settings cannot be read whole");
                checkRunnable(find, home);
                found.push_back(std::move(find));
                break; // one install of the game a bottle
            }
        } catch (const std::exception&) {
            // A bottle.yml of another shape.
        }
    }
    return found;
}
