/*
 * Works out which game file, Wine prefix and runner the launcher uses, and keeps the answer
 * between calls. gameInstall gathers the inputs and calls gameInstallFrom when they differ from
 * the last ones. That function starts from the settings, then lets the first acceptable manager's
 * find replace prefix, game and, unless one is set, runner. Finds must pass through
 * keepToSandboxes before one is chosen, since it marks the sandboxed ones that cannot run.
 */
#include "launch/GameInstall.h"

#include "launch/GameLocation.h"
#include "settings/LauncherSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "bgate: %s\n", QFile::encodeName(line).constData());
}

// Standard error names the find taken and every other, with why it was passed over.
void report(const std::vector<ManagedGame>& finds, const ManagedGame* taken) {
    for (const ManagedGame& find : finds) {
        // The arg call with several texts fills all places in one pass, so a path that itself
        // holds "%1" is printed unchanged.
        const QString where =
            QStringLiteral("%1 (%2): %3").arg(find.manager, find.source, find.game);
        // Compared by address: `taken` must point into this same vector, which must not be resized
        // or copied in between.
        if (&find == taken)
            say(QStringLiteral("the game as %1 installed it: %2, in the Wine prefix %3 with %4%5")
                    .arg(find.manager, find.game, find.prefix, find.wine,
                         find.sandbox.isEmpty()
                             ? QString()
                             : QStringLiteral(", inside the sandbox of the Flatpak ") +
                                   find.sandbox));
        else if (!find.usable())
            say(QStringLiteral("passed over %1: %2").arg(where, find.problem));
        else
            say(QStringLiteral("also found, not taken: %1").arg(where));
    }
}

// Resolves links so that two spellings of one folder compare equal; empty when the path does not
// exist.
QString canonicalFolder(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// A Flatpak manager's find runs inside that app's sandbox, through flatpak; never on the host.
void keepToSandboxes(std::vector<ManagedGame>& finds) {
    const bool runnerSet = LauncherSettings::gameRunnerSet();
    const bool haveFlatpak = !QStandardPaths::findExecutable(QStringLiteral("flatpak")).isEmpty();
    for (ManagedGame& find : finds) {
        // A find that already has a problem keeps its first reason.
        if (find.sandbox.isEmpty() || !find.usable())
            continue;
        if (runnerSet)
            find.problem = QStringLiteral("GameRunner is set, and would run what lies in the "
                                          "Flatpak's folders outside its sandbox");
        else if (!haveFlatpak)
            find.problem = QStringLiteral("flatpak is not installed, and what lies in the "
                                          "Flatpak's folders runs only inside its sandbox");
    }
}

GameInstall gameInstallFrom(const ManagerPlaces& places) {
    GameInstall install{LauncherSettings::winePrefix(), LauncherSettings::gameRunner(), {}, {}, {}};
    install.wine.program = install.runner;
    install.wine.prefix = install.prefix;
    // Returns before any manager's file is read, so nothing is reported and game and manager stay
    // empty.
    if (LauncherSettings::gameDirectorySet() || LauncherSettings::winePrefixSet())
        return install;
    std::vector<ManagedGame> finds = findManagedGames(places);
    keepToSandboxes(finds);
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
    report(finds, taken);
    if (!taken)
        return install;
    install.prefix = taken->prefix;
    // A set runner stays, but it then works in the manager's prefix and with its variables.
    if (!LauncherSettings::gameRunnerSet())
        install.runner = taken->wine;
    install.game = taken->game;
    install.manager = taken->manager;
    // Set again because the earlier values were copied before a find replaced prefix and runner.
    install.wine.program = install.runner;
    install.wine.prefix = install.prefix;
    // The manager's settings for the game hold whichever Wine program runs it.
    install.wine.variables = taken->variables;
    install.wine.sandbox = taken->sandbox;
    return install;
}

GameInstall gameInstall() {
    // What the outcome depends on; the managers' files are read again only when it changes.
    const ManagerPlaces places = ManagerPlaces::ofUser();
    // An unset runner is entered as a line break, so that it differs from one set to empty text.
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
    // With no game named, the file check is skipped: a manager's install added later goes
    // unnoticed until an input changes.
    if (!worked || inputs != lastInputs ||
        (!last.game.isEmpty() && !QFileInfo(last.game).isFile())) {
        last = gameInstallFrom(places);
        lastInputs = inputs;
        worked = true;
    }
    return last;
}
