// Bottles: each bottle a folder of bottles/ that is itself the Wine prefix, its bottle.yml
// naming its runner (Runner, Arch) and the programs added to it (External_Programs: executable,
// path); the runners in runners/<name>/, a Proton build among them by its toolmanifest.vdf.
#include "launch/ManagerFiles.h"
#include "launch/WineManagers.h"

#include "files/FileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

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

} // namespace

std::vector<ManagedGame> bottlesGames(const QString& root, const QString& manager) {
    std::vector<ManagedGame> found;
    const QString bottles = root + QStringLiteral("/bottles");
    for (const QString& name : folderNames(bottles, isBottleName)) {
        const QString bottle = bottles + u'/' + name;
        const QString source = bottle + QStringLiteral("/bottle.yml");
        const auto config = readYamlMap(source);
        if (!config)
            continue;
        try {
            const YAML::Node& top = *config;
            const YAML::Node programs = top["External_Programs"];
            if (!programs.IsMap())
                continue;
            for (auto it = programs.begin(); it != programs.end(); ++it) {
                const QString game =
                    gameFileAt(programFile(yamlText(it->second, {"path"}), bottle));
                if (game.isEmpty())
                    continue;
                ManagedGame find;
                find.manager = manager;
                find.source = source;
                find.game = game;
                find.prefix = bottle;
                find.wine =
                    wineOf(yamlText(top, {"Runner"}), yamlText(top, {"Arch"}), root, find.problem);
                checkRunnable(find);
                found.push_back(std::move(find));
                break; // one install of the game a bottle
            }
        } catch (const std::exception&) {
            // A bottle.yml of another shape.
        }
    }
    return found;
}
