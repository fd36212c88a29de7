// Finding the game where Linux players' Wine managers installed it: trees of the managers' files
// written here as the managers write them, the finds and their order, the files that are broken
// or of something else, and the settings that win over every find.
#include "launch/GameInstall.h"
#include "launch/WineManagers.h"
#include "settings/SettingsStore.h"
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/WineManagerTrees.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace managertrees;

namespace {

// Builds the files of Heroic, Lutris and Bottles below a temporary home folder and checks which
// games are found there, in which prefix and with which Wine. Tests write a manager's tree with
// the managertrees writers, add prefixes, games and Wine builds with the helpers here, and then
// call finds(), which searches the folders named in places. The helpers return the path they
// wrote, so the same value goes into a manager's file and into the expectation. GameInstallTest
// adds a settings store of its own and checks the choice gameInstallFrom makes between settings
// and finds.
class WineManagers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        places.home = work.filePath(QStringLiteral("home"));
        places.configHome = places.home + QStringLiteral("/.config");
        places.dataHome = places.home + QStringLiteral("/.local/share");
        ASSERT_TRUE(QDir().mkpath(places.home));
    }

    // A prefix as far as the launcher looks at one: its registry file.
    QString prefix(const QString& path) {
        // EXPECT and not ASSERT in these helpers: a gtest ASSERT returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(writeFile(path + QStringLiteral("/system.reg"), "WINE REGISTRY Version 2\n"));
        return path;
    }
    QString game(const QString& path) {
        // The game is not run in these tests, so two bytes of content are enough.
        EXPECT_TRUE(writeFile(path, "MZ"));
        return path;
    }
    QString wine(const QString& path) {
        // Nothing here runs the script. A test for a missing build simply names one for which this
        // was not called.
        EXPECT_TRUE(writeExecutable(path, "#!/bin/sh\nexec wine \"$@\"\n"));
        return path;
    }
    QString home(const QString& relative) const { return places.home + u'/' + relative; }

    // Each call searches again, so a test can rewrite a manager's file and compare the next
    // result.
    std::vector<ManagedGame> finds() { return findManagedGames(places); }

    QTemporaryDir work;
    ManagerPlaces places;
};

// Every step writes the same game id into the same tree, so each replaces the one before and there
// is at most one find to look at.
TEST_F(WineManagers, HeroicsGogGameWithAWineOrAProtonBuild) {
    const QString config = places.configHome + QStringLiteral("/heroic");
    // Outside the prefix, as Heroic installs GOG games.
    const QString folder = home("Games/Heroic/Jazz Jackrabbit 2");
    game(folder + QStringLiteral("/Jazz2.exe"));
    const QString pfx = prefix(home("Games/Heroic/Prefixes/default/Jazz Jackrabbit 2"));
    const QString bin = wine(config + QStringLiteral("/tools/wine/Wine-GE-Proton8-26/bin/wine"));
    ASSERT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), folder,
                            QStringLiteral("~/Games/Heroic/Prefixes/default/Jazz Jackrabbit 2"),
                            bin, QStringLiteral("wine")));
    auto found = finds();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].manager, QStringLiteral("Heroic"));
    EXPECT_EQ(found[0].game, folder + QStringLiteral("/Jazz2.exe"));
    EXPECT_EQ(found[0].prefix, pfx) << "a leading ~ is the home folder";
    EXPECT_EQ(found[0].wine, bin);
    // The source is the game's own settings file, named by its id, not the list of installed
    // games.
    EXPECT_EQ(found[0].source, config + QStringLiteral("/GamesConfig/1207658930.json"));
    EXPECT_TRUE(found[0].usable()) << found[0].problem.toStdString();

    // A Proton build: its own wine, in the pfx folder of the prefix Heroic names.
    const QString proton = home(".steam/steam/compatibilitytools.d/GE-Proton9-20");
    // Heroic's file names the "proton" script at the top of the build, but the Wine expected is
    // the one inside it: GE-Proton9-20/proton leads to GE-Proton9-20/files/bin/wine.
    wine(proton + QStringLiteral("/files/bin/wine"));
    ASSERT_TRUE(writeFile(proton + QStringLiteral("/proton"), "#!/usr/bin/env python3\n"));
    const QString compat = home("Games/Heroic/Prefixes/default/Proton Jazz");
    // The registry file is written only in the pfx folder and not in the folder Heroic names, so
    // the latter does not look like a prefix itself.
    prefix(compat + QStringLiteral("/pfx"));
    ASSERT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), folder, compat,
                            proton + QStringLiteral("/proton"), QStringLiteral("proton")));
    found = finds();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].prefix, compat + QStringLiteral("/pfx"));
    EXPECT_EQ(found[0].wine, proton + QStringLiteral("/files/bin/wine"));
    EXPECT_TRUE(found[0].usable()) << found[0].problem.toStdString();

    // A Linux build of a game, or a kind of Wine Heroic runs through other tools, is no find
    // to run.
    ASSERT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), folder, compat, bin,
                            QStringLiteral("crossover")));
    found = finds();
    // An unsupported kind of Wine still gives a find, one that says it is not usable; the Linux
    // build below gives no find at all.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].usable());
    ASSERT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), folder, compat, bin,
                            QStringLiteral("wine"), QStringLiteral("linux")));
    EXPECT_TRUE(finds().empty());
}

// All rows describe one installed game, so the expected game and prefix stay the same, even where
// the Wine cannot be used. What changes is how the file names the exe, the prefix and the version.
TEST_F(WineManagers, LutrisGamesByTheirWineVersion) {
    const QString lutris = places.dataHome + QStringLiteral("/lutris");
    const QString pfx = prefix(home("Games/jazz-jackrabbit-2"));
    game(pfx + QStringLiteral("/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe"));
    const QString build =
        wine(lutris + QStringLiteral("/runners/wine/wine-ge-8-26-x86_64/bin/wine"));
    // A version is the name of a folder: "wine-ge-8-26-x86_64" leads to
    // runners/wine/wine-ge-8-26-x86_64/bin/wine, while "system" gives the plain command "wine". In
    // the second row the file says JAZZ2.EXE, but the find carries the name as it is on disk,
    // Jazz2.exe. In the third the prefix is the folder that holds drive_c. A version with "../" in
    // it is not followed as a path and leaves the find unusable.
    const struct {
        const char* name;
        QString exe;
        QString prefix;
        QString version;
        QString wine; // empty: not usable
    } cases[] = {
        {"its Wine build", pfx + "/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe", pfx,
         "wine-ge-8-26-x86_64", build},
        {"the exe relative to the prefix, in other letters",
         "drive_c/GOG Games/Jazz Jackrabbit 2/JAZZ2.EXE", pfx, "wine-ge-8-26-x86_64", build},
        {"no prefix: the one the exe lies in",
         "~/Games/jazz-jackrabbit-2/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe", "",
         "wine-ge-8-26-x86_64", build},
        {"the system's", pfx + "/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe", pfx, "system",
         "wine"},
        {"a build that is not there", pfx + "/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe", pfx,
         "lutris-7.2-2-x86_64", ""},
        {"Proton through umu", pfx + "/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe", pfx,
         "ge-proton", ""},
        {"a version that is a path", pfx + "/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe", pfx,
         "../../../../usr", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the games folder is emptied; the build under runners has to last through all the
        // rows.
        QDir(lutris + QStringLiteral("/games")).removeRecursively();
        ASSERT_TRUE(writeLutris(lutris, QStringLiteral("jazz-jackrabbit-2-1764590400"), c.exe,
                                c.prefix, c.version));
        const auto found = finds();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].manager, QStringLiteral("Lutris"));
        EXPECT_EQ(found[0].game,
                  pfx + QStringLiteral("/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe"));
        EXPECT_EQ(found[0].prefix, pfx);
        // An unusable row still has to be found, with its game and prefix, so that a caller can
        // learn of the problem.
        EXPECT_EQ(found[0].usable(), !c.wine.isEmpty()) << found[0].problem.toStdString();
        if (!c.wine.isEmpty()) {
            EXPECT_EQ(found[0].wine, c.wine);
        }
    }
    // Without a version of its own, the runner's default.
    QDir(lutris + QStringLiteral("/games")).removeRecursively();
    ASSERT_TRUE(writeLutris(lutris, QStringLiteral("jazz-1"),
                            pfx + QStringLiteral("/drive_c/GOG Games/Jazz Jackrabbit 2/Jazz2.exe"),
                            pfx, {}));
    // The default is a version name too and is resolved like a game's own, to the same build as in
    // the table.
    ASSERT_TRUE(writeFile(lutris + QStringLiteral("/runners/wine.yml"),
                          "wine:\n  version: wine-ge-8-26-x86_64\n"));
    ASSERT_EQ(finds().size(), 1u);
    EXPECT_EQ(finds()[0].wine, build);
}

TEST_F(WineManagers, BottlesProgramsByTheirRunner) {
    const QString root = places.dataHome + QStringLiteral("/bottles");
    const QString bottle = prefix(root + QStringLiteral("/bottles/Jazz"));
    ASSERT_TRUE(QDir().mkpath(bottle + QStringLiteral("/dosdevices")));
    // The link's target is relative to dosdevices, so "c:" leads to the bottle's drive_c. It may
    // be made before drive_c exists, which the next line creates. C:\Games\Jazz2\Jazz2.exe then
    // resolves through it to drive_c/Games/Jazz2/Jazz2.exe.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../drive_c"), bottle + QStringLiteral("/dosdevices/c:")));
    const QString file = game(bottle + QStringLiteral("/drive_c/Games/Jazz2/Jazz2.exe"));
    const QString soda = wine(root + QStringLiteral("/runners/soda-9.0-1/bin/wine"));
    const QString proton = root + QStringLiteral("/runners/GE-Proton9-20");
    const QString protonWine = wine(proton + QStringLiteral("/files/bin/wine"));
    // Unlike the Proton build in the Heroic test, this one has a toolmanifest.vdf and no "proton"
    // script; its Wine is again the one in files/bin.
    ASSERT_TRUE(writeFile(proton + QStringLiteral("/toolmanifest.vdf"),
                          "\"manifest\"\n{\n  \"commandline\" \"/proton %verb%\"\n}\n"));
    // A runner is the name of a folder under runners, except that "sys-wine-8.0" means the plain
    // command "wine", whatever version follows. A missing runner and one written as a path both
    // leave the find there but unusable.
    const struct {
        const char* name;
        QString runner;
        QString path;
        QString wine; // empty: not usable
    } cases[] = {
        {"a Windows path", "soda-9.0-1", "C:\\Games\\Jazz2\\Jazz2.exe", soda},
        {"a Unix path", "soda-9.0-1", file, soda},
        {"the system's", "sys-wine-8.0", file, "wine"},
        {"a Proton build", "GE-Proton9-20", file, protonWine},
        {"a runner that is not there", "caffe-7.20", file, ""},
        {"a runner that is a path", "../../../usr", file, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBottle(root, QStringLiteral("Jazz"), c.runner, c.path));
        const auto found = finds();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].manager, QStringLiteral("Bottles"));
        EXPECT_EQ(found[0].game, file) << "the drive's link followed";
        EXPECT_EQ(found[0].prefix, bottle);
        EXPECT_EQ(found[0].usable(), !c.wine.isEmpty()) << found[0].problem.toStdString();
        if (!c.wine.isEmpty()) {
            EXPECT_EQ(found[0].wine, c.wine);
        }
    }
    // Counted from drive_c, "Games" and the first ".." cancel out, the second ".." leaves the
    // drive for the bottle's folder and the third leaves the bottle. Unlike a bad runner, such a
    // path gives no find at all, not an unusable one.
    ASSERT_TRUE(writeBottle(root, QStringLiteral("Jazz"), QStringLiteral("soda-9.0-1"),
                            QStringLiteral("C:\\Games\\..\\..\\..\\etc\\Jazz2.exe")));
    EXPECT_TRUE(finds().empty()) << "a path out of the bottle's drive";
}

// Several finds: Heroic, Lutris, Bottles, each native before its Flatpak.
TEST_F(WineManagers, SeveralFindsComeInTheFixedOrder) {
    // The managers all point at this one file, and the finds are still listed one by one: the same
    // game known to several managers is not merged.
    const QString pfx = prefix(home("Games/shared-prefix"));
    const QString file = game(pfx + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    const QString flatpak = home(".var/app/");
    // The trees are written in another order than the one expected, Bottles first and Heroic last,
    // so the result cannot come from the order of writing.
    ASSERT_TRUE(
        writeBottle(flatpak + "com.usebottles.bottles/data/bottles", "Jazz", "sys-wine", file));
    prefix(flatpak + "com.usebottles.bottles/data/bottles/bottles/Jazz");
    ASSERT_TRUE(writeBottle(places.dataHome + "/bottles", "Jazz", "sys-wine", file));
    prefix(places.dataHome + "/bottles/bottles/Jazz");
    ASSERT_TRUE(
        writeLutris(flatpak + "net.lutris.Lutris/data/lutris", "jazz-2", file, pfx, "system"));
    ASSERT_TRUE(writeLutris(places.configHome + "/lutris", "jazz-1", file, pfx, "system"));
    // Lutris has two native places, and the data folder comes before the config folder: jazz-3 is
    // expected ahead of jazz-1 although its name sorts later.
    ASSERT_TRUE(writeLutris(places.dataHome + "/lutris", "jazz-3", file, pfx, "system"));
    // Only the manager and the source are compared below, so it does not matter whether
    // /usr/bin/wine exists on the machine.
    ASSERT_TRUE(writeHeroic(flatpak + "com.heroicgameslauncher.hgl/config/heroic", "2",
                            QFileInfo(file).path(), pfx, "/usr/bin/wine", "wine"));
    ASSERT_TRUE(writeHeroic(places.configHome + "/heroic", "1", QFileInfo(file).path(), pfx,
                            "/usr/bin/wine", "wine"));
    QStringList order;
    for (const ManagedGame& f : finds())
        order << f.manager + u' ' + QFileInfo(f.source).fileName();
    EXPECT_EQ(order, (QStringList{"Heroic 1.json", "Heroic (Flatpak) 2.json", "Lutris jazz-3.yml",
                                  "Lutris jazz-1.yml", "Lutris (Flatpak) jazz-2.yml",
                                  "Bottles bottle.yml", "Bottles (Flatpak) bottle.yml"}));
}

// Files that are broken, of something else, or no files at all are passed over, never waited
// on, and leave the good find beside them.
TEST_F(WineManagers, BrokenAndForeignFilesArePassedOver) {
    const QString lutris = places.dataHome + QStringLiteral("/lutris");
    const QString heroic = places.configHome + QStringLiteral("/heroic");
    const QString bottles = places.dataHome + QStringLiteral("/bottles/bottles");
    const QString pfx = prefix(home("Games/jazz"));
    const QString file = game(pfx + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    // "zz-good" sorts after every broken name put beside it, so a search that goes by name meets
    // all of those first and must get past them.
    ASSERT_TRUE(
        writeLutris(lutris, QStringLiteral("zz-good"), file, pfx, QStringLiteral("system")));

    // Each "- " opens a list inside the one before, 100000 deep. A parser that calls itself for
    // every level could run out of stack; the 200000 brackets do the same to the JSON reader.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "- ";
    QByteArray deepJson(200000, '[');
    // In YAML a run of # is a comment, so large.yml is well formed and names the real game. Its
    // size alone, over the limit, is the reason to pass it over.
    const QByteArray large(kMaxManagerFileBytes + 1, '#');
    // In aliases.yml each level repeats the one before three times, so c stands for 3 * 3 * 3 = 27
    // items, and game becomes a list where a map is needed. The length is given for binary.yml
    // because its first byte is zero, and a QByteArray made from the pointer alone would be empty.
    const struct {
        const char* name;
        QByteArray bytes;
    } broken[] = {
        {"not-yaml.yml", "game: [exe: {\n\t\x01\xff"},
        {"a-list.yml", "- game\n- exe\n"},
        {"deep.yml", deep + "x\n"},
        {"aliases.yml", "a: &a [x, x, x]\nb: &b [*a, *a, *a]\nc: &c [*b, *b, *b]\ngame: *c\n"},
        {"game-a-list.yml", "game:\n  - exe: /x/Jazz2.exe\n"},
        {"exe-a-map.yml", "game:\n  exe: {a: b}\n  prefix: [1]\n"},
        {"large.yml", "game:\n  exe: " + file.toUtf8() + "\n" + large},
        {"binary.yml", QByteArray("\0\0\0\xfe\xff", 5)},
    };
    for (const auto& b : broken)
        ASSERT_TRUE(writeFile(lutris + QStringLiteral("/games/") + QLatin1String(b.name), b.bytes));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(lutris + QStringLiteral("/games/fifo.yml")).constData(), 0600),
        0);
    // A folder whose name ends in .yml matches by name but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(lutris + QStringLiteral("/games/folder.yml")));
    // The link leads to a device that delivers bytes without end, so reading up to the end of the
    // file would never finish.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), lutris + QStringLiteral("/games/zero.yml")));
    ASSERT_TRUE(writeFile(heroic + QStringLiteral("/gog_store/installed.json"), deepJson));
    ASSERT_TRUE(writeFile(heroic + QStringLiteral("/GamesConfig/x.json"), "{\"x\": 1"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(places.configHome + QStringLiteral("/heroic/config.json"))
                           .constData(),
                       0600),
              0);
    // These files are well-formed YAML with the wrong types: a number where the map of programs
    // belongs, then a list in place of a program and a number in place of its path.
    ASSERT_TRUE(writeFile(bottles + QStringLiteral("/a/bottle.yml"), "External_Programs: 7\n"));
    ASSERT_TRUE(writeFile(bottles + QStringLiteral("/b/bottle.yml"),
                          "External_Programs:\n  x: [1, 2]\n  y: {path: 5}\n"));
    ASSERT_TRUE(QDir().mkpath(bottles + QStringLiteral("/c/bottle.yml")));

    // Started after the trees are written, so that only the search is timed.
    QElapsedTimer clock;
    clock.start();
    const auto found = finds();
    // Exactly one: a broken file must not turn up as an unusable find either.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(QFileInfo(found[0].source).fileName(), QStringLiteral("zz-good.yml"));
    EXPECT_TRUE(found[0].usable());
    EXPECT_LT(clock.elapsed(), 20000) << "a FIFO held the reading";
}

// The launcher's choice: the settings when they name the game or its prefix, else the first
// find it can run, with GameRunner over the manager's Wine.
class GameInstallTest : public WineManagers {
protected:
    // QSettings::setPath affects only objects created afterwards, so the paths are set before
    // anything opens the store. They keep the tests away from the settings of the user who runs
    // them.
    void SetUp() override {
        WineManagers::SetUp();
        ASSERT_TRUE(storeDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, storeDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeDir.path());
        // A WINEPREFIX in the tester's environment would win over the finds and has to be out of
        // the way. A null value later means that there was none, as opposed to an empty one.
        savedPrefix = qgetenv("WINEPREFIX");
        qunsetenv("WINEPREFIX");
    }
    void TearDown() override {
        if (!savedPrefix.isNull())
            qputenv("WINEPREFIX", savedPrefix);
    }
    void store(const QString& key, const QString& value) {
        // The temporary object is destroyed at the end of the statement and writes the value out,
        // ready for the next gameInstallFrom.
        QSettings(QStringLiteral("BGATE"), QStringLiteral("BGATE")).setValue(key, value);
    }
    QTemporaryDir storeDir;
    QByteArray savedPrefix;
};

// The steps share one store and build on each other, so their order matters: a setting stays in
// force until a later step empties it.
TEST_F(GameInstallTest, SettingsThatAreSetWinOverTheFinds) {
    const QString pfx = prefix(home("Games/jazz"));
    const QString file = game(pfx + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    const QString broken = prefix(home("Games/broken"));
    game(broken + QStringLiteral("/drive_c/Jazz2/Jazz2.exe"));
    // The first find cannot be run; the second is taken.
    ASSERT_TRUE(writeLutris(places.dataHome + "/lutris", "a-broken",
                            broken + "/drive_c/Jazz2/Jazz2.exe", broken, "ge-proton"));
    const QString build = wine(places.dataHome + "/lutris/runners/wine/wine-9/bin/wine");
    ASSERT_TRUE(writeLutris(places.dataHome + "/lutris", "b-good", file, pfx, "wine-9"));
    // A store that holds other settings does not count as naming the game: the finds are still
    // used.
    store(QStringLiteral("Settings/PrimaryListServer"), QStringLiteral("127.0.0.1"));

    GameInstall install = gameInstallFrom(places);
    EXPECT_EQ(install.prefix, pfx);
    EXPECT_EQ(install.runner, build);
    EXPECT_EQ(install.game, file);
    EXPECT_EQ(install.manager, QStringLiteral("Lutris"));

    // GameRunner alone replaces only the Wine; the prefix still comes from the find.
    store(QStringLiteral("Settings/GameRunner"), QStringLiteral("/opt/my/wine"));
    install = gameInstallFrom(places);
    EXPECT_EQ(install.prefix, pfx);
    EXPECT_EQ(install.runner, QStringLiteral("/opt/my/wine"));

    // The folder is never made: a prefix named by the player is taken as it is. The find is then
    // dropped as a whole, which is why game and manager come back empty.
    const QString mine = work.filePath(QStringLiteral("my-prefix"));
    store(QStringLiteral("Settings/WinePrefix"), mine);
    install = gameInstallFrom(places);
    EXPECT_EQ(install.prefix, mine);
    EXPECT_EQ(install.runner, QStringLiteral("/opt/my/wine"));
    EXPECT_TRUE(install.game.isEmpty());
    EXPECT_TRUE(install.manager.isEmpty());

    // An empty value counts as not set. Without clearing it, WinePrefix would hide the environment
    // variable tried next.
    store(QStringLiteral("Settings/WinePrefix"), QString());
    store(QStringLiteral("Settings/GameRunner"), QString());
    qputenv("WINEPREFIX", mine.toUtf8());
    install = gameInstallFrom(places);
    EXPECT_EQ(install.prefix, mine);
    EXPECT_TRUE(install.manager.isEmpty());
    // Removed so that the last step shows GameDirectory at work alone.
    qunsetenv("WINEPREFIX");

    // A game folder without a prefix also rules out the finds, and the prefix falls back to Wine's
    // default. The game stays empty here, since that field is filled only from a find.
    store(QStringLiteral("Settings/GameDirectory"), work.filePath(QStringLiteral("game")));
    install = gameInstallFrom(places);
    EXPECT_EQ(install.prefix, QDir::homePath() + QStringLiteral("/.wine"));
    EXPECT_TRUE(install.game.isEmpty());
}

// The made home folder holds no manager's files. The default prefix is expected under the real
// home folder, from QDir::homePath(), and not under places.home.
TEST_F(GameInstallTest, NoFindIsTheWineDefault) {
    const GameInstall install = gameInstallFrom(places);
    EXPECT_EQ(install.prefix, QDir::homePath() + QStringLiteral("/.wine"));
    EXPECT_EQ(install.runner, QStringLiteral("wine"));
    EXPECT_TRUE(install.game.isEmpty());
}

} // namespace
