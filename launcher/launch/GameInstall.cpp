/*
 * Settles which prefix, runner and game file count, starting from the settings and letting a Wine
 * manager's install replace them only where the settings leave room. gameInstallFrom does the work
 * and reports it; gameInstall keeps its result in statics and calls it again when an input differs
 * or the game file kept has gone.
 */
#include "launch/GameInstall.h"

#include "launch/GameLocation.h"
#include "settings/LauncherSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "bgate: %s\n", QFile::encodeName(line).constData());
}

// Standard error names the find taken and every other, with why it was passed over.
void report(const std::vector<ManagedGame>& finds, const ManagedGame* taken) {
    for (const ManagedGame& find : finds) {
        const QString where =
            QStringLiteral("%1 (%2): %3").arg(find.manager, find.source, find.game);
        // Compared by address: taken must point into this same vector, not to a copy.
        if (&find == taken)
            say(QStringLiteral("the game as %1 installed it: %2, in the Wine prefix %3 with %4")
                    .arg(find.manager, find.game, find.prefix, find.wine));
        else if (!find.usable())
            say(QStringLiteral("passed over %1: %2").arg(where, find.problem));
        else
            say(QStringLiteral("also found, not taken: %1").arg(where));
    }
}

// Links are resolved so that two paths to one folder compare equal; a path that does not exist
// gives an empty string.
QString canonicalFolder(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

GameInstall gameInstallFrom(const ManagerPlaces& places) {
    GameInstall install{LauncherSettings::winePrefix(), LauncherSettings::gameRunner(), {}, {}};
    // Either setting ends it here, with game empty and no manager's file read.
    if (LauncherSettings::gameDirectorySet() || LauncherSettings::winePrefixSet())
        return install;
    const std::vector<ManagedGame> finds = findManagedGames(places);
    const QString launcherFolder = canonicalFolder(QCoreApplication::applicationDirPath());
    const bool beside = !gameFileIn(launcherFolder).isEmpty();
    const ManagedGame* taken = nullptr;
    for (const ManagedGame& find : finds) {
        // A game beside the launcher is the game; a manager's only when it is that one.
        if (find.usable() &&
            (!beside || canonicalFolder(QFileInfo(find.game).path()) == launcherFolder)) {
            taken = &find;
            break;
        }
    }
    // Reported before the early return, so that the finds passed over are named even when none is
    // taken.
    report(finds, taken);
    if (!taken)
        return install;
    install.prefix = taken->prefix;
    // A runner that was set outranks the manager's wine, though the prefix is still the manager's.
    if (!LauncherSettings::gameRunnerSet())
        install.runner = taken->wine;
    install.game = taken->game;
    install.manager = taken->manager;
    return install;
}

GameInstall gameInstall() {
    // What the outcome depends on; the managers' files are read again only when it changes.
    const ManagerPlaces places = ManagerPlaces::ofUser();
    // A runner set to empty means something other than one not set, so the latter is entered as a
    // line break.
    const QStringList inputs{
        places.home,
        places.configHome,
        places.dataHome,
        LauncherSettings::gameDirectorySet() ? LauncherSettings::gameDirectory() : QString(),
        LauncherSettings::winePrefix(),
        LauncherSettings::winePrefixSet() ? QStringLiteral("set") : QString(),
        LauncherSettings::gameRunnerSet() ? LauncherSettings::gameRunner() : QStringLiteral("\n"),
        QCoreApplication::applicationDirPath()};
    static QStringList lastInputs;
    static GameInstall last;
    static bool worked = false;
    // An empty game is not looked for again until an input changes.
    if (!worked || inputs != lastInputs ||
        (!last.game.isEmpty() && !QFileInfo(last.game).isFile())) {
        last = gameInstallFrom(places);
        lastInputs = inputs;
        worked = true;
    }
    return last;
}
