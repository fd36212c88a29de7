#pragma once
// Games that Linux players' Wine managers installed (Heroic's GOG games, Lutris, Bottles), read
// from the managers' own files: where the game file is, the prefix it runs in and the Wine build
// the manager runs it with. The files are outside input: each is read only when it is a regular
// file of a bounded size, never waited on, and one that cannot be read or understood is passed
// over.
#include <QList>
#include <QPair>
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
    // The variables the manager sets for the game, in its order (a later one of a name wins):
    // its Esync/Fsync choice, the player's own variables, its DLL overrides.
    QList<QPair<QString, QString>> variables;
    // The Flatpak app whose folders hold the find: it runs only inside that app's sandbox.
    QString sandbox;
    // Why the launcher cannot run it as the manager does; empty when it can.
    QString problem;
    bool usable() const { return problem.isEmpty(); }
};

// Every install of the game that the managers' files name, in the fixed order: Heroic, Lutris,
// Bottles, each native before Flatpak, and within one manager in its own order (its list of
// installed games, its game files by name, its bottles by name). Finds that cannot be run are
// there with their problem.
std::vector<ManagedGame> findManagedGames(const ManagerPlaces& places);

// The same, one manager at a time, at the manager's root folder; `sandbox`: the Flatpak app
// whose folders these are, if any.
// configRoot: Heroic's config folder (~/.config/heroic).
std::vector<ManagedGame> heroicGames(const QString& configRoot, const QString& home,
                                     const QString& manager, const QString& sandbox = {});
// gamesRoots: the folders holding games/ (~/.local/share/lutris, ~/.config/lutris), each with
// its runners/wine.yml and system.yml; dataRoot: where runners/wine/ lies.
std::vector<ManagedGame> lutrisGames(const QStringList& gamesRoots, const QString& dataRoot,
                                     const QString& home, const QString& manager,
                                     const QString& sandbox = {});
// root: Bottles' data folder (~/.local/share/bottles), holding bottles/ and runners/.
std::vector<ManagedGame> bottlesGames(const QString& root, const QString& manager,
                                      const QString& sandbox = {}, const QString& home = {});

// Bounds on what is read at one start. Real files are a few KB and name a few games; a file
// over a bound a file counts as no file, and what lies past a bound in all is passed over.
inline constexpr qint64 kMaxManagerFileBytes = 256LL * 1024;   // bytes of one file
inline constexpr int kMaxManagerFolderEntries = 2000;          // names read in one folder
inline constexpr int kMaxManagerFileEntries = 512;             // entries of one list or map
inline constexpr int kMaxManagerEntriesInAll = 4096;           // entries of all files
inline constexpr int kMaxManagerFilesInAll = 1000;             // files read
inline constexpr qint64 kMaxManagerBytesInAll = 4LL << 20;     // bytes of all files read
inline constexpr qint64 kMaxManagerYamlBytesInAll = 32 * 1024; // bytes of YAML parsed
inline constexpr int kMaxManagerFolderLists = 16;              // install folders listed
inline constexpr int kMaxManagerYamlAliases = 16;              // aliases in one YAML file
#endif
