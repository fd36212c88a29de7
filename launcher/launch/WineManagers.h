#pragma once
// Games that Linux players' Wine managers installed (Heroic's GOG games, Lutris, Bottles), read
// from the managers' own files: where the game file is, the prefix it runs in and the Wine build
// the manager runs it with. The files are outside input: each is read only when it is a regular
// file of a bounded size, never waited on, and one that cannot be read or understood is passed
// over.
#include <QString>
#include <QStringList>

#include <vector>

#ifndef Q_OS_WIN
// The user's folders that the managers keep their files in.
struct ManagerPlaces {
    QString home;       // $HOME
    QString configHome; // $XDG_CONFIG_HOME, else ~/.config
    QString dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    // The places of the user running the launcher.
    static ManagerPlaces ofUser();
};

// One install of the game by a manager.
struct ManagedGame {
    QString manager; // "Heroic", "Lutris (Flatpak)", ...
    QString source;  // the manager's file that names the game
    QString game;    // the full path of the game file
    QString prefix;  // the Wine prefix: the "pfx" folder of a Proton layout
    QString wine;    // the Wine program the manager runs the game with ("wine": the system's)
    // Why the launcher cannot run it as the manager does; empty when it can.
    QString problem;
    bool usable() const { return problem.isEmpty(); }
};

// Every install of the game that the managers' files name, in the fixed order: Heroic, Lutris,
// Bottles, each native before Flatpak, and within one manager in its own order (its list of
// installed games, its game files by name, its bottles by name). Finds that cannot be run are
// there with their problem.
std::vector<ManagedGame> findManagedGames(const ManagerPlaces& places);

// The same, one manager at a time, at the manager's root folder.
// configRoot: Heroic's config folder (~/.config/heroic).
std::vector<ManagedGame> heroicGames(const QString& configRoot, const QString& home,
                                     const QString& manager);
// gamesRoots: the folders holding games/ (~/.local/share/lutris, ~/.config/lutris);
// dataRoot: where runners/wine/ lies.
std::vector<ManagedGame> lutrisGames(const QStringList& gamesRoots, const QString& dataRoot,
                                     const QString& home, const QString& manager);
// root: Bottles' data folder (~/.local/share/bottles), holding bottles/ and runners/.
std::vector<ManagedGame> bottlesGames(const QString& root, const QString& manager);

// Bounds on what is read: the size of one file, and the names read in one folder.
inline constexpr qint64 kMaxManagerFileBytes = 4LL * 1024 * 1024;
inline constexpr int kMaxManagerFolderEntries = 2000;
#endif
