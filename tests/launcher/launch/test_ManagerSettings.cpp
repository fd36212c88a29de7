// How each Wine manager runs the game, taken from its files: its Esync/Fsync choice, its
// variables and its DLL overrides reach both the game and Wine's registry tools (a wrapper Wine
// that notes its environment); a Flatpak manager's install runs only inside its sandbox (a
// stand-in flatpak that notes its command line, since no Flatpak runtime can be installed
// here); the managers' files are judged as the managers judge them, within fixed caps.
#include "launch/GameInstall.h"
#include "launch/GameStarter.h"
#include "launch/WineManagers.h"
#include "registry/wine/WineRegistry.h"
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/RunnerLog.h"
#include "support/WineManagerTrees.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/utsname.h>
#include <unistd.h>

using namespace managertrees;

namespace {

using Variables = QList<QPair<QString, QString>>;

// Gives back the first entry of that name, so a list that held a name twice would be judged by its
// earlier value. A missing name comes back as the text "<unset>", which lets the tables below
// expect absence and tells it apart from a variable set to an empty value.
QString valueOf(const Variables& variables, const char* name) {
    for (const auto& [n, v] : variables) {
        if (n == QLatin1String(name))
            return v;
    }
    return QStringLiteral("<unset>");
}

// Gives each test a home of its own under a temporary folder, described twice: in `places` for the
// calls that take it, and in the environment for `gameInstall()` and the started processes. Both
// must name the same folders, or a test would write its files in one home and search another.
class ManagerSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(storeDir.isValid());
        // Both formats are redirected before a test makes its first QSettings, so that neither
        // `store()` nor the code under test reads or writes the settings of whoever runs the
        // tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, storeDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeDir.path());
        places.home = work.filePath(QStringLiteral("home"));
        // These two are the defaults the XDG convention gives below HOME. With both XDG variables
        // unset further down, a lookup through the environment lands in the same folders as one
        // through `places`.
        places.configHome = places.home + QStringLiteral("/.config");
        places.dataHome = places.home + QStringLiteral("/.local/share");
        ASSERT_TRUE(QDir().mkpath(places.home));
        // Saved before the first change. PATH is in the list although it is not changed here,
        // because a test that replaces it relies on TearDown to put it back.
        for (const char* name : {"HOME", "PATH", "WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            saved[name] = qgetenv(name);
        qputenv("HOME", QFile::encodeName(places.home));
        qunsetenv("WINEPREFIX");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Testing isNull, not isEmpty, restores both states as they were.
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }

    QString home(const QString& relative) const { return places.home + u'/' + relative; }
    // Makes a folder pass for a Wine prefix by writing just the header line of its registry file.
    // It uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a
    // helper returning a string cannot do; the path is handed back so that calls can be nested.
    QString prefix(const QString& path) {
        EXPECT_TRUE(writeFile(path + QStringLiteral("/system.reg"), "WINE REGISTRY Version 2\n"));
        return path;
    }
    // Two bytes, the signature that opens a Windows program, stand for the game. That is enough
    // here because the Wine that gets it is a script that only writes a log.
    QString game(const QString& path) {
        EXPECT_TRUE(writeFile(path, "MZ"));
        return path;
    }
    // A Wine program that notes its arguments and the variables that matter here, one run a
    // block closed by "--end--", written at once (the game and a tool may run side by side).
    QString recordingWine(const QString& path) {
        // "$*" joins the arguments with spaces into one "args=" line, which comes before the
        // sorted variables, so a run's first line is its command. The pattern takes names made of
        // WINE and capitals only: a variable with a digit or an underscore after WINE would not be
        // logged and could not be checked.
        EXPECT_TRUE(writeExecutable(
            path, "#!/bin/sh\nrun=$(printf 'args=%s\\n' \"$*\"; env | grep -E "
                  "'^(WINE[A-Z]*|FOO|BAR|QUX|TMPDIR)=' | sort)\n"
                  "printf '%s\\n--end--\\n' \"$run\" >> '" +
                      QFile::encodeName(wineLog()) + "'\n"));
        return path;
    }
    QString wineLog() const { return work.filePath(QStringLiteral("wine.log")); }
    // The runs of the recording Wine: each its lines, once `count` have arrived.
    std::vector<QStringList> wineRuns(size_t count) const {
        std::vector<QStringList> runs;
        // Reads the whole log anew every 20 ms for up to 20 seconds. Lines after the last
        // "--end--" belong to a run still being written and are dropped. When time runs out it
        // returns what there is without failing, so callers have to check the size themselves.
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(20)) {
            runs.clear();
            QStringList current;
            for (const QByteArray& line : readFile(wineLog()).split('\n')) {
                if (line == "--end--") {
                    runs.push_back(current);
                    current.clear();
                } else if (!line.isEmpty()) {
                    current << QString::fromUtf8(line);
                }
            }
            // More runs than asked for are returned too, not cut off, so a caller comparing the
            // size exactly also notices a surplus run that is already in the log.
            if (runs.size() >= count)
                break;
        }
        return runs;
    }
    void store(const QString& key, const QString& value) {
        // The QSettings object lives for this one statement, and its destructor writes the value
        // out, so the file is up to date before the next line of the test.
        QSettings(QStringLiteral("BGATE"), QStringLiteral("BGATE")).setValue(key, value);
    }

    // The pointer leads into the caller's vector. Keep that vector in a named variable for as long
    // as the pointer is used; passing the result of a search directly would leave it dangling. Any
    // count but one fails the test and gives nullptr, which callers check before going on.
    const ManagedGame* only(const std::vector<ManagedGame>& found) {
        EXPECT_EQ(found.size(), 1u);
        return found.size() == 1 ? &found[0] : nullptr;
    }

    QTemporaryDir work;
    QTemporaryDir storeDir;
    ManagerPlaces places;
    // What SetUp found in the environment; a null value means that the variable was not set.
    std::map<std::string, QByteArray> saved;
};

// Heroic: its own defaults (Esync and Fsync on), config.json's defaultSettings over them, the
// game's settings over those; the player's variables, and winemenubuilder always off.
TEST_F(ManagerSettings, HeroicsSettingsForTheGame) {
    const QString config = places.configHome + QStringLiteral("/heroic");
    const QString folder = home("Games/Heroic/Jazz Jackrabbit 2");
    game(folder + QStringLiteral("/Jazz2.exe"));
    const QString pfx = prefix(home("Games/Heroic/Prefixes/Jazz"));
    const QString bin = recordingWine(config + QStringLiteral("/tools/wine/Wine-8/bin/wine"));
    const QString proton = home(".steam/steam/compatibilitytools.d/GE-Proton9");
    recordingWine(proton + QStringLiteral("/files/bin/wine"));
    // For Proton the settings name this script, while the Wine program lies under files/bin beside
    // it. Both have to exist for the find to be usable.
    ASSERT_TRUE(writeFile(proton + QStringLiteral("/proton"), "#!/usr/bin/env python3\n"));
    // A Proton game's settings name the folder above the real prefix: "winePrefix" is
    // ".../Prefixes/Proton", and system.reg lies in its "pfx" folder.
    prefix(home("Games/Heroic/Prefixes/Proton/pfx"));
    // Only the variables a case lists are checked. In the third case the defaults turn Esync off
    // and the game turns it on, giving WINEESYNC=1; its "enableFsync": false leaves WINEFSYNC
    // unset, not "0"; FOO is given twice and the later "last" counts; and the player's "ddraw=n,b"
    // is kept, with winemenubuilder added after a semicolon.
    const struct {
        const char* name;
        QByteArray defaults; // config.json's defaultSettings
        QByteArray own;      // the game's settings beside its prefix and Wine
        bool proton;
        std::map<std::string, const char*> expected;
    } cases[] = {
        {"Heroic's own defaults",
         "",
         "",
         false,
         {{"WINEESYNC", "1"}, {"WINEFSYNC", "1"}, {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"}}},
        {"config.json's defaults",
         "\"enableEsync\": false, \"enableFsync\": false",
         "",
         false,
         {{"WINEESYNC", "<unset>"}, {"WINEFSYNC", "<unset>"}}},
        {"the game's own over the defaults",
         "\"enableEsync\": false",
         "\"enableEsync\": true, \"enableFsync\": false, \"enviromentOptions\": ["
         "{\"key\": \"FOO\", \"value\": \"\\\"quoted\\\"\"},"
         "{\"key\": \"WINEDLLOVERRIDES\", \"value\": \"ddraw=n,b\"},"
         "{\"key\": \"FOO\", \"value\": \"last\"}]",
         false,
         {{"WINEESYNC", "1"},
          {"WINEFSYNC", "<unset>"},
          {"FOO", "last"},
          {"WINEDLLOVERRIDES", "ddraw=n,b;winemenubuilder.exe=d"}}},
        {"a value in double quotes loses them",
         "",
         "\"enviromentOptions\": [{\"key\": \"FOO\", \"value\": \"\\\"a b\\\"\"}]",
         false,
         {{"FOO", "a b"}}},
        {"Proton's own script's choice",
         "",
         "\"enableFsync\": false, \"enviromentOptions\": [{\"key\": \"PROTON_NO_ESYNC\", "
         "\"value\": \"1\"}]",
         true,
         {{"WINEESYNC", "<unset>"}, {"WINEFSYNC", "<unset>"}, {"WINEDLLOVERRIDES", "<unset>"}}},
        {"Proton with Esync",
         "",
         "\"enableFsync\": false",
         true,
         {{"WINEESYNC", "1"}, {"WINEFSYNC", "<unset>"}}},
    };
    // The cases share one home, so each one writes config.json and the game's settings again, even
    // with nothing to add. Otherwise the choices of the case before would still apply.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), folder, pfx, bin,
                                QStringLiteral("wine")));
        ASSERT_TRUE(writeFile(config + QStringLiteral("/config.json"),
                              "{\"defaultSettings\": {" + c.defaults + "}}"));
        // The game's settings always name a prefix and a Wine, as the find needs both to be
        // usable. Its key in the file is the same id that is given to writeHeroic above.
        QByteArray own =
            c.proton
                ? "\"winePrefix\": \"" + home("Games/Heroic/Prefixes/Proton").toUtf8() +
                      "\", \"wineVersion\": {\"bin\": \"" +
                      (proton + QStringLiteral("/proton")).toUtf8() + "\", \"type\": \"proton\"}"
                : "\"winePrefix\": \"" + pfx.toUtf8() + "\", \"wineVersion\": {\"bin\": \"" +
                      bin.toUtf8() + "\", \"type\": \"wine\"}";
        // The comma goes in only when something follows it, because JSON does not allow one before
        // the closing brace.
        if (!c.own.isEmpty())
            own += ", " + c.own;
        ASSERT_TRUE(writeFile(config + QStringLiteral("/GamesConfig/1207658930.json"),
                              "{\"1207658930\": {" + own + "}}"));
        const auto found = findManagedGames(places);
        const ManagedGame* find = only(found);
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(find->usable()) << find->problem.toStdString();
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(valueOf(find->variables, name.c_str()), QLatin1String(value)) << name;
    }
}

// Whether this kernel has futex_waitv (Linux 5.16 and later), by its version.
bool kernelFrom516() {
    // Takes the first two numbers of the release text: "5.15.0-91-generic" gives 5 and 15, so
    // false, and "6.1.0" passes by its major number alone. If uname fails or the text does not
    // begin with numbers, the answer is false.
    utsname name{};
    if (::uname(&name) != 0)
        return false;
    int major = 0, minor = 0;
    std::sscanf(name.release, "%d.%d", &major, &minor);
    return major > 5 || (major == 5 && minor >= 16);
}

// Lutris: the game's file over the runner's over system.yml, key by key; system: env merged;
// esync on unless set off, fsync on where the kernel has futex_waitv; WINEDLLOVERRIDES as
// Lutris groups the overrides; a key given twice means its last value.
TEST_F(ManagerSettings, LutrisSettingsAsLutrisCascadesThem) {
    const QString root = places.dataHome + QStringLiteral("/lutris");
    const QString pfx = prefix(home("Games/jazz"));
    const QString exe = game(pfx + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    // Two builds are installed so that the path of the Wine found shows which version setting won.
    recordingWine(root + QStringLiteral("/runners/wine/wine-9/bin/wine"));
    recordingWine(root + QStringLiteral("/runners/wine/wine-10/bin/wine"));
    // Opens the game's file in every case. A case's own text follows it directly, so that text has
    // to start a new top-level key.
    const QByteArray head = "game:\n  exe: " + exe.toUtf8() + "\n  prefix: " + pfx.toUtf8() + "\n";
    // In "the levels", esync is false in the game's file and true in the runner's, so it ends as
    // "0". The runner's fsync: true would give "1", but the game's env sets WINEFSYNC to '0' and
    // that wins. FOO is taken from the game over system.yml, BAR and QUX come through from the
    // lower levels, and the version comes from the runner's file.
    const struct {
        const char* name;
        QByteArray game, runner, system;
        std::map<std::string, const char*> expected;
        const char* wine; // the build's folder under runners/wine
    } cases[] = {
        {"Lutris's defaults",
         "wine:\n  version: wine-9\n",
         "",
         "",
         {{"WINEESYNC", "1"},
          {"WINEFSYNC", kernelFrom516() ? "1" : "0"},
          {"WINEDLLOVERRIDES", "winemenubuilder="}},
         "wine-9"},
        {"the levels",
         "wine:\n  esync: false\n  overrides:\n    ddraw: native\n    dinput: n,b\n"
         "system:\n  env:\n    FOO: game\n    WINEFSYNC: '0'\n",
         "wine:\n  version: wine-9\n  esync: true\n  fsync: true\nsystem:\n  env:\n    BAR: "
         "runner\n",
         "system:\n  env:\n    FOO: system\n    QUX: system\n",
         {{"WINEESYNC", "0"},
          {"WINEFSYNC", "0"},
          {"FOO", "game"},
          {"BAR", "runner"},
          {"QUX", "system"},
          {"WINEDLLOVERRIDES", "dinput=n,b;ddraw=n;winemenubuilder="}},
         "wine-9"},
        {"env's WINEDLLOVERRIDES gives way to the overrides",
         "wine:\n  version: wine-9\n  overrides:\n    d3d9: builtin\nsystem:\n  env:\n"
         "    WINEDLLOVERRIDES: ddraw=n\n",
         "",
         "",
         {{"WINEDLLOVERRIDES", "d3d9=b;winemenubuilder="}},
         "wine-9"},
        {"a key given twice",
         "wine:\n  version: wine-9\n  esync: true\n  esync: false\n"
         "wine:\n  version: wine-10\n  esync: off\n",
         "",
         "",
         {{"WINEESYNC", "0"}},
         "wine-10"},
        {"a quoted false is a text, and true",
         "wine:\n  version: wine-9\n  esync: 'false'\n",
         "",
         "",
         {{"WINEESYNC", "1"}},
         "wine-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three levels are written for each case, with empty files where a case has none, so
        // that nothing set by an earlier case cascades into this one.
        ASSERT_TRUE(writeFile(root + QStringLiteral("/games/jazz-1.yml"), head + c.game));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/runners/wine.yml"), c.runner));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/system.yml"), c.system));
        const auto found = findManagedGames(places);
        const ManagedGame* find = only(found);
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(find->usable()) << find->problem.toStdString();
        // For the key given twice this shows that the second "wine:" block counts: its version
        // wine-10 is the build found, not wine-9 from the first.
        EXPECT_EQ(find->wine, root + QStringLiteral("/runners/wine/") + QLatin1String(c.wine) +
                                  QStringLiteral("/bin/wine"));
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(valueOf(find->variables, name.c_str()), QLatin1String(value)) << name;
    }
}

// `programs` has to be entries indented below External_Programs, as `program()` makes them, and
// `rest` has to begin at the margin, since it holds further top-level keys. Both need to end in a
// newline or be empty.
QByteArray bottleYaml(const QByteArray& programs, const QByteArray& rest) {
    return "Arch: win64\nName: Jazz\nPath: Jazz\nRunner: soda-9\nExternal_Programs:\n" + programs +
           rest;
}

// The path stands in YAML without quotes, where a backslash is an ordinary character, so
// C:\Games\Jazz2\Jazz2.exe goes in as it is. In double quotes the backslashes would be read as
// escapes.
QByteArray program(const char* id, const QByteArray& path) {
    return QByteArray("  ") + id +
           ":\n    executable: Jazz2.exe\n    name: Jazz\n    path: " + path + "\n";
}

// Bottles: Environment_Variables (texts only), DLL_Overrides after theirs, and Parameters:
// sync; a program's id given twice is its last value.
TEST_F(ManagerSettings, BottlesSettingsOfTheBottle) {
    const QString root = places.dataHome + QStringLiteral("/bottles");
    const QString bottle = prefix(root + QStringLiteral("/bottles/Jazz"));
    game(bottle + QStringLiteral("/drive_c/Games/Jazz2/Jazz2.exe"));
    ASSERT_TRUE(QDir().mkpath(bottle + QStringLiteral("/dosdevices")));
    // Wine maps drive letters through links in dosdevices. The target is relative to that folder,
    // so C:\Games\Jazz2\Jazz2.exe leads to drive_c/Games/Jazz2/Jazz2.exe in the bottle, where the
    // game was put above.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../drive_c"), bottle + QStringLiteral("/dosdevices/c:")));
    recordingWine(root + QStringLiteral("/runners/soda-9/bin/wine"));
    const QByteArray theGame = program("aa", "C:\\Games\\Jazz2\\Jazz2.exe");
    // In "all of them", BAR: 1 is a number in YAML and is left out, while QUX: '1' is a text and
    // is kept. In the last case the first "aa" names a program that does not exist, so the one
    // game is found only if the later "aa" replaces it; likewise the second Parameters block turns
    // fsync on.
    const struct {
        const char* name;
        QByteArray yaml;
        std::map<std::string, const char*> expected;
    } cases[] = {
        {"Bottles's defaults",
         bottleYaml(theGame, "Parameters:\n  dxvk: true\n"),
         {{"WINEESYNC", "<unset>"},
          {"WINEFSYNC", "<unset>"},
          {"WINEDLLOVERRIDES", "winemenubuilder=''"}}},
        {"all of them",
         bottleYaml(theGame, "Parameters:\n  sync: esync\nEnvironment_Variables:\n  FOO: bar\n"
                             "  BAR: 1\n  QUX: '1'\n  WINEDLLOVERRIDES: d3d9=n\n"
                             "DLL_Overrides:\n  ddraw: n,b\n"),
         {{"WINEESYNC", "1"},
          {"WINEFSYNC", "<unset>"},
          {"FOO", "bar"},
          {"BAR", "<unset>"},
          {"QUX", "1"},
          {"WINEDLLOVERRIDES", "d3d9=n;ddraw=n,b;winemenubuilder=''"}}},
        {"fsync, unless the bottle's variables set it",
         bottleYaml(theGame, "Parameters:\n  sync: fsync\nEnvironment_Variables:\n"
                             "  WINEFSYNC: '0'\n"),
         {{"WINEFSYNC", "0"}, {"WINEESYNC", "<unset>"}}},
        {"keys given twice",
         bottleYaml(program("aa", "C:\\Games\\Other\\Other.exe") + program("bb", "C:\\x.exe") +
                        theGame,
                    "Parameters:\n  sync: wine\nParameters:\n  sync: fsync\n"),
         {{"WINEFSYNC", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(bottle + QStringLiteral("/bottle.yml"), c.yaml));
        const auto found = findManagedGames(places);
        const ManagedGame* find = only(found);
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(find->usable()) << find->problem.toStdString();
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(valueOf(find->variables, name.c_str()), QLatin1String(value)) << name;
    }
}

// The one value reaches the game's start and the registry tools alike.
TEST_F(ManagerSettings, TheSettingsReachTheGameAndTheTools) {
    const QString root = places.dataHome + QStringLiteral("/bottles");
    const QString bottle = prefix(root + QStringLiteral("/bottles/Jazz"));
    const QString exe = game(bottle + QStringLiteral("/drive_c/Games/Jazz2/Jazz2.exe"));
    ASSERT_TRUE(QDir().mkpath(bottle + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../drive_c"), bottle + QStringLiteral("/dosdevices/c:")));
    const QString wine = recordingWine(root + QStringLiteral("/runners/soda-9/bin/wine"));
    // The bottle's variables name a prefix of their own, /elsewhere, so that the check of
    // WINEPREFIX below can tell whether the prefix that was found is put over it.
    ASSERT_TRUE(writeFile(bottle + QStringLiteral("/bottle.yml"),
                          bottleYaml(program("aa", "C:\\Games\\Jazz2\\Jazz2.exe"),
                                     "Parameters:\n  sync: esync\nEnvironment_Variables:\n"
                                     "  FOO: bar\n  WINEPREFIX: /elsewhere\n"
                                     "DLL_Overrides:\n  ddraw: n,b\n")));
    // Takes no places: it finds the bottle through the HOME that SetUp set. The values used below
    // for the registry come from this one result, while the starter is given nothing but the
    // game's path.
    const GameInstall install = gameInstall();
    ASSERT_EQ(install.manager, QStringLiteral("Bottles"));
    EXPECT_EQ(install.wine.program, wine);

    ProcessGameStarter starter;
    ASSERT_TRUE(starter.start(exe, QStringLiteral("-CONNECT 127.0.0.1 -nospy")));
    reg::WineRegistry registry(install.prefix);
    registry.setWineRun(install.wine);
    registry.setServerCheck([](const QString&) { return true; }); // the tools' path
    // Opening the key is what makes the registry run "reg export". The recording Wine exports
    // nothing, so the test looks at the log and not at what the key holds.
    const reg::Key key = registry.openKey(reg::Root::CurrentUser, "Software\\Epic MegaGames", 0);
    registry.closeKey(key);
    const std::vector<QStringList> runs = wineRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    // The game and the tool are separate processes and may log in either order, so each run is
    // tried as both, and the two flags together show that one of each was there.
    bool sawGame = false, sawTool = false;
    for (const QStringList& run : runs) {
        SCOPED_TRACE(run.join(u' ').toStdString());
        sawGame = sawGame || run.contains(QStringLiteral("args=") + exe +
                                          QStringLiteral(" -CONNECT 127.0.0.1 -nospy"));
        sawTool = sawTool || run.first().startsWith(QStringLiteral("args=reg export"));
        // These checks hold for both runs. `contains` compares whole lines, so a value with
        // anything more before or after it would fail.
        EXPECT_TRUE(run.contains(QStringLiteral("WINEESYNC=1")));
        EXPECT_TRUE(run.contains(QStringLiteral("FOO=bar")));
        EXPECT_TRUE(run.contains(QStringLiteral("WINEDLLOVERRIDES=ddraw=n,b;winemenubuilder=''")));
        EXPECT_TRUE(run.contains(QStringLiteral("WINEPREFIX=") + bottle))
            << "the prefix found wins over the manager's variables";
    }
    EXPECT_TRUE(sawGame);
    EXPECT_TRUE(sawTool) << readFile(wineLog()).toStdString();
}

// Two servers for one prefix: the game would join neither for sure, and a third is never made.
TEST_F(ManagerSettings, AServerOutOfReachStopsTheGameStart) {
    const QString pfx = prefix(work.filePath(QStringLiteral("prefix")));
    const QString exe = game(pfx + QStringLiteral("/drive_c/Jazz2/jazz2.exe"));
    // Here the prefix and the Wine come from the player's settings, so no manager's files are
    // needed.
    store(QStringLiteral("Settings/WinePrefix"), pfx);
    store(QStringLiteral("Settings/GameRunner"), recordingWine(work.filePath("wine")));
    const QString leaf = reg::wineServerLeaf(pfx);
    const QString server = work.filePath(QStringLiteral("bin/wineserver"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(server).path()));
    // A copy of sleep under the name wineserver gives a process that passes for Wine's server and
    // stays alive without doing anything. The copy keeps the permissions, so it can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), server));
    std::vector<std::unique_ptr<QProcess>> servers;
    // Two different temporary folders, each with a server folder of the same last part, which is
    // derived from the prefix. Both processes therefore seem to serve this prefix, from two
    // places.
    for (const char* tmp : {"tmp-a/wine-1", "tmp-b/wine-2"}) {
        const QString folder = work.filePath(QLatin1String(tmp)) + u'/' + leaf;
        ASSERT_TRUE(QDir().mkpath(folder));
        servers.push_back(std::make_unique<QProcess>());
        // The working directory is what ties the process to the prefix, as a real wineserver works
        // inside its server folder. It has to be set before the start.
        servers.back()->setWorkingDirectory(folder);
        servers.back()->start(server, {QStringLiteral("600")});
        ASSERT_TRUE(servers.back()->waitForStarted(10000));
    }
    // The search is repeated for up to 20 seconds until it sees both servers. With just one of
    // them seen, the start below would be testing something else.
    auto reach = reg::findWineServer(pfx).reach;
    for (QDeadlineTimer deadline(20000);
         reach != reg::WineServerFind::Reach::Unreachable && !deadline.hasExpired();
         reach = reg::findWineServer(pfx).reach)
        QThread::msleep(20);
    ASSERT_EQ(reach, reg::WineServerFind::Reach::Unreachable);

    ProcessGameStarter starter;
    EXPECT_FALSE(starter.start(exe, QStringLiteral("-CONNECT 127.0.0.1 -nospy")));
    // kill only sends the signal; waiting makes sure that the processes are gone before the second
    // start looks for servers again.
    for (auto& p : servers) {
        p->kill();
        p->waitForFinished(5000);
    }
    // The same start with the same settings now succeeds, which shows that the refusal came from
    // the servers and not from the prefix or the Wine.
    EXPECT_TRUE(starter.start(exe, QStringLiteral("-CONNECT 127.0.0.1 -nospy")));
    EXPECT_EQ(wineRuns(1).size(), 1u) << "only the start without the servers ran";
}

// A script that must not run here: it would note that it did.
QString mustNotRun(const QString& path, const QString& marker) {
    // The file's existence is the sign that the script ran, and the output of id in it tells as
    // whom.
    EXPECT_TRUE(writeExecutable(path, "#!/bin/sh\nid > '" + QFile::encodeName(marker) + "'\n"));
    return path;
}

// A Flatpak Bottles whose runner and game are scripts: the game and the tools start through
// flatpak (a stand-in here, which notes its command line) inside the app's sandbox, never on
// the host; without flatpak the find is passed over, saying why; a native manager naming a
// program in the Flatpak's folders is passed over too.
TEST_F(ManagerSettings, AFlatpakInstallRunsOnlyInsideItsSandbox) {
    const QString id = QStringLiteral("com.usebottles.bottles");
    const QString root = home(".var/app/com.usebottles.bottles/data/bottles");
    const QString bottle = prefix(root + QStringLiteral("/bottles/Jazz"));
    const QString marker = work.filePath(QStringLiteral("ran-on-the-host"));
    // The game and the runner are both scripts with the same marker, so starting either of them
    // directly on the host would be noticed.
    const QString exe =
        mustNotRun(bottle + QStringLiteral("/drive_c/Games/Jazz2/Jazz2.exe"), marker);
    ASSERT_TRUE(QDir().mkpath(bottle + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../drive_c"), bottle + QStringLiteral("/dosdevices/c:")));
    const QString wine = mustNotRun(root + QStringLiteral("/runners/soda-9/bin/wine"), marker);
    ASSERT_TRUE(writeFile(bottle + QStringLiteral("/bottle.yml"),
                          bottleYaml(program("aa", "C:\\Games\\Jazz2\\Jazz2.exe"),
                                     "Parameters:\n  sync: fsync\nEnvironment_Variables:\n"
                                     "  FOO: bar\n")));
    const QString bin = work.filePath(QStringLiteral("bin"));
    const QString log = work.filePath(QStringLiteral("flatpak.log"));
    // Writes one argument to a line, not all joined by spaces, so that the test can check where
    // each argument begins and ends and in which order they come.
    ASSERT_TRUE(writeExecutable(bin + QStringLiteral("/flatpak"),
                                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                    QFile::encodeName(log) + "'\necho --end-- >> '" +
                                    QFile::encodeName(log) + "'\n"));
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");

    const GameInstall install = gameInstall();
    ASSERT_EQ(install.manager, QStringLiteral("Bottles (Flatpak)"));
    EXPECT_EQ(install.wine.sandbox, id);
    ProcessGameStarter starter;
    ASSERT_TRUE(starter.start(exe, QStringLiteral("-CONNECT 127.0.0.1 -nospy")));
    reg::WineRegistry registry(install.prefix);
    registry.setWineRun(install.wine);
    registry.setServerCheck([](const QString&) { return true; });
    registry.closeKey(registry.openKey(reg::Root::LocalMachine, "Software\\Epic MegaGames", 0));

    const std::vector<QStringList> runs = RunnerLog(log).awaitRuns(2, 20000);
    ASSERT_EQ(runs.size(), 2u);
    const QStringList& start = runs[0];
    // flatpak run takes its own options up to the app's id and hands what follows to the command.
    // The runner therefore has to be named by --command, ahead of the id.
    EXPECT_EQ(start.mid(0, 2),
              (QStringList{QStringLiteral("run"), QStringLiteral("--command=") + wine}));
    EXPECT_TRUE(start.contains(QStringLiteral("--cwd=") + QFileInfo(exe).path()));
    for (const QString& expected :
         {QStringLiteral("--env=FOO=bar"), QStringLiteral("--env=WINEFSYNC=1"),
          QStringLiteral("--env=WINEPREFIX=") + bottle})
        EXPECT_TRUE(start.contains(expected)) << expected.toStdString();
    // Compares everything from the id to the end, so an option that slipped behind the id, or an
    // argument lost or joined to another, would fail here.
    EXPECT_EQ(start.mid(start.indexOf(id)),
              (QStringList{id, exe, QStringLiteral("-CONNECT"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("-nospy")}));
    const QStringList& tool = runs[1];
    // `value` gives an empty string for a missing index, so a command line that is too short fails
    // the comparison and does not abort the test.
    EXPECT_EQ(tool.value(1), QStringLiteral("--command=") + wine);
    EXPECT_TRUE(tool.contains(QStringLiteral("--env=WINEFSYNC=1")));
    EXPECT_EQ(tool.mid(tool.indexOf(id), 3),
              (QStringList{id, QStringLiteral("reg"), QStringLiteral("export")}));
    // The export's folder is not known to the test, so any shared absolute path is accepted.
    EXPECT_TRUE(std::any_of(tool.begin(), tool.end(), [](const QString& a) {
        return a.startsWith(QStringLiteral("--filesystem=/"));
    })) << "the export's folder is shared into the sandbox";
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a script of the Flatpak's ran on the host";

    // No flatpak: passed over, with the reason.
    qputenv("PATH", "/nonexistent");
    // The capture is ended before the first check, so the messages of a failing check still reach
    // the real error output.
    testing::internal::CaptureStderr();
    const GameInstall without = gameInstallFrom(places);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(without.manager.isEmpty());
    EXPECT_NE(said.find("flatpak is not installed"), std::string::npos) << said;

    // A native bottle whose runner lies in the Flatpak's folders.
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const QString native = places.dataHome + QStringLiteral("/bottles");
    const QString mine = prefix(native + QStringLiteral("/bottles/Jazz"));
    game(mine + QStringLiteral("/drive_c/Games/Jazz2/Jazz2.exe"));
    ASSERT_TRUE(QDir().mkpath(mine + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), mine + QStringLiteral("/dosdevices/c:")));
    ASSERT_TRUE(QDir().mkpath(native + QStringLiteral("/runners")));
    // Seen by its name the runner lies in the native Bottles' own folder, but the link leads into
    // the Flatpak's. A check of the path as written would miss that; it has to be resolved.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/runners/soda-9"),
                            native + QStringLiteral("/runners/soda-9")));
    ASSERT_TRUE(writeFile(mine + QStringLiteral("/bottle.yml"),
                          bottleYaml(program("aa", "C:\\Games\\Jazz2\\Jazz2.exe"), "")));
    const auto found = findManagedGames(places);
    // The Flatpak's own bottle is still there and may be listed too, so the count is not fixed.
    // The native one is expected first.
    ASSERT_GE(found.size(), 1u);
    EXPECT_EQ(found[0].manager, QStringLiteral("Bottles"));
    EXPECT_TRUE(found[0].problem.contains(QStringLiteral("runs only inside its sandbox")))
        << found[0].problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// Judged as the managers judge: a prefix of another user's (Wine refuses it), a Wine build
// named by a relative path (the manager would take it from wherever it was started).
TEST_F(ManagerSettings, FindsTheManagersWouldNotRunArePassedOver) {
    const QString root = places.dataHome + QStringLiteral("/lutris");
    const QString pfx = prefix(home("Games/jazz"));
    const QString exe = game(pfx + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    recordingWine(root + QStringLiteral("/runners/wine/wine-9/bin/wine"));
    ASSERT_TRUE(writeLutris(root, QStringLiteral("jazz"), exe, pfx, QStringLiteral("wine-9")));
    {
        // First the unchanged setup is shown to be usable, so that a problem reported later can
        // only come from what was changed in between.
        const auto found = findManagedGames(places);
        ASSERT_NE(only(found), nullptr);
        ASSERT_TRUE(found[0].usable());
    }
    // Giving a folder to another user takes root's rights, so without them this part is left out
    // and the rest of the test still runs.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(pfx).constData(), 4242, 4242), 0);
        const auto found = findManagedGames(places);
        const ManagedGame* find = only(found);
        ASSERT_NE(find, nullptr);
        EXPECT_TRUE(find->problem.contains(QStringLiteral("is not owned by you")))
            << find->problem.toStdString();
        // The prefix is used again for Heroic below, so its owner has to be put back or that find
        // would be passed over for the wrong reason.
        ASSERT_EQ(::chown(QFile::encodeName(pfx).constData(), 0, 0), 0);
    }

    const QString config = places.configHome + QStringLiteral("/heroic");
    // Removes Lutris's files so that Heroic's game is the only find. The prefix lies outside this
    // folder and stays.
    QDir(root).removeRecursively();
    const QString folder = home("Games/Heroic/Jazz");
    game(folder + QStringLiteral("/Jazz2.exe"));
    // The same relative path from the test's folder names a real program.
    const QString relative = QStringLiteral("relative-tools/bin/wine");
    // The program really exists at that path from the current folder, so the refusal has to come
    // from the path being relative and not from a missing file.
    recordingWine(QDir::current().filePath(relative));
    ASSERT_TRUE(
        writeHeroic(config, QStringLiteral("1"), folder, pfx, relative, QStringLiteral("wine")));
    const auto found = findManagedGames(places);
    const ManagedGame* find = only(found);
    // Done before the checks, because a failed ASSERT leaves the test at once, and this folder
    // lies outside the temporary one that is deleted by itself.
    QDir(QDir::current().filePath(QStringLiteral("relative-tools"))).removeRecursively();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->problem.contains(QStringLiteral("relative path")))
        << find->problem.toStdString();
}

// Hostile files cost at most what the caps allow, and the finds beside them stand.
TEST_F(ManagerSettings, TheCaps) {
    const QString lutris = places.dataHome + QStringLiteral("/lutris");
    const QString pfx = prefix(home("Games/jazz"));
    const QString exe = game(pfx + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    recordingWine(lutris + QStringLiteral("/runners/wine/wine-9/bin/wine"));
    // Used both as the good file and as the beginning of each hostile one, so the hostile files
    // differ from a usable one only by what is too much in them.
    const QByteArray good = "game:\n  exe: " + exe.toUtf8() + "\n  prefix: " + pfx.toUtf8() +
                            "\nwine:\n  version: wine-9\n";
    // Aliases nested nine deep name 9^9 nodes in a file of a few hundred bytes.
    QByteArray laughs = "a: &a [\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\"]\n";
    // Each level names the one before it nine times: b stands for 9 lists of eight words, c for
    // 81, and so on up to j. Code that copied every alias in full would run out of time or memory
    // here.
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QByteArray(1, c) + ": &" + c + " [*" + char(c - 1) + ",*" + char(c - 1) + ",*" +
                  char(c - 1) + ",*" + char(c - 1) + ",*" + char(c - 1) + ",*" + char(c - 1) +
                  ",*" + char(c - 1) + ",*" + char(c - 1) + ",*" + char(c - 1) + "]\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } hostile[] = {
        {"larger than a file may be", good + "# " + QByteArray(300 * 1024, 'x') + "\n"},
        {"aliases", good + laughs},
        {"more entries in one map than a file may hold",
         [&] {
             // The 600 variables are small and valid one by one, and the file stays far below the
             // size of the first case, so it is the number of entries in one map that is tested.
             QByteArray env = good + "system:\n  env:\n";
             for (int i = 0; i < 600; ++i)
                 env += "    V" + QByteArray::number(i) + ": x\n";
             return env;
         }()},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.name);
        // Clears the file of the case before, so that the two files written next are the only
        // games in the list.
        QDir(lutris + QStringLiteral("/games")).removeRecursively();
        ASSERT_TRUE(writeFile(lutris + QStringLiteral("/games/a-hostile.yml"), h.bytes));
        ASSERT_TRUE(writeFile(lutris + QStringLiteral("/games/b-good.yml"), good));
        testing::internal::CaptureStderr();
        QElapsedTimer clock;
        clock.start();
        const auto found = findManagedGames(places);
        const qint64 ms = clock.elapsed();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("a-hostile.yml"), std::string::npos) << "why is said: " << said;
        ASSERT_GE(found.size(), 1u);
        // The finds come in the order of the file names here, so the "b-" file is the last one
        // whether or not the "a-" file is listed.
        const ManagedGame& last = found.back();
        EXPECT_EQ(last.source, lutris + QStringLiteral("/games/b-good.yml"));
        EXPECT_TRUE(last.usable()) << last.problem.toStdString();
        EXPECT_LT(ms, 20000) << "far past what the caps allow";
        // Leaving the hostile file out and listing it with a problem are both accepted; only a
        // usable find from it would be wrong.
        if (found.size() == 2) {
            EXPECT_FALSE(found[0].usable());
        }
    }

    // Install folders named in Heroic's list: each listed once, and only so many a start.
    const QString config = places.configHome + QStringLiteral("/heroic");
    QDir(lutris).removeRecursively();
    QByteArray installed = "{\"installed\": [";
    for (int i = 0; i < 40; ++i) {
        const QString folder = home(QStringLiteral("Games/many/%1").arg(i));
        // Only the last numbered folder holds the game. With /usr/bin the list names 41 different
        // folders in 80 entries, and this one is the last of them, so it would be found only if
        // there were no limit.
        if (i == 39)
            game(folder + QStringLiteral("/Jazz2.exe"));
        else
            QDir().mkpath(folder);
        installed += QByteArray(i ? "," : "") + "{\"appName\": \"" + QByteArray::number(i) +
                     "\", \"platform\": \"windows\", \"install_path\": \"" + folder.toUtf8() +
                     "\"}";
        // The same folder again costs nothing more.
        installed += ",{\"appName\": \"x\", \"platform\": \"windows\", \"install_path\": "
                     "\"/usr/bin\"}";
    }
    ASSERT_TRUE(writeFile(config + QStringLiteral("/gog_store/installed.json"), installed + "]}"));
    testing::internal::CaptureStderr();
    // An empty result alone could also mean that the list was not read at all. The message checked
    // below shows that the search stopped at the limit on install folders.
    EXPECT_TRUE(findManagedGames(places).empty()) << "the 40th folder is past the cap";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("install folders"), std::string::npos) << said;
}

} // namespace
