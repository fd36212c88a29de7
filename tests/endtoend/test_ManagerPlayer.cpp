// Players whose Wine manager installed the game, end to end under real Wine: for Heroic (a Wine
// and a Proton build), Lutris and Bottles a home folder laid out as the manager lays it out, the
// prefix a copy of one made by wineboot, the manager's Wine a wrapper around the system's that
// notes each use. The real bgate, with nothing but the list servers in its store, asks about
// that prefix, Yes rewrites it, and Finish serves Race with the 32-bit fake game through that
// Wine in that prefix; the game reads the new entries. A store naming other settings wins.
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/WineManagerTrees.h"
#include "support/WinePrograms.h"
#include "support/XdoTool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

#ifndef FAKE_GAME32
#error "FAKE_GAME32 must name the 32-bit fake game"
#endif

using namespace managertrees;

namespace {

const QString kPrimary = QStringLiteral("127.0.0.78");
const QString kSecondary = QStringLiteral("managed.list.example");

// Where one manager put the game: the prefix, the game's folder, the Wine program it runs.
struct Layout {
    QString prefix;
    QString gameDir;
    QString wine;
};

class ManagerPlayer : public ::testing::Test {
protected:
    static inline QTemporaryDir* shared = nullptr;
    static inline QString base; // the prefix made by wineboot, with old entries in it
    static inline bool booted = false;

    static void SetUpTestSuite() {
        if (!haveWine32())
            return;
        shared = new QTemporaryDir(QDir::currentPath() + QStringLiteral("/manager-player-XXXXXX"));
        base = shared->filePath(QStringLiteral("base-prefix"));
        booted = runWine(base, QStringLiteral("wineboot"), {QStringLiteral("-i")}).code == 0;
        for (const QString& key :
             {QStringLiteral(
                  "HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\List Servers"),
              QStringLiteral("HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare "
                             "'98\\1.23\\List Servers")}) {
            booted = booted && wineRegAdd(base, key, QStringLiteral("000"),
                                          QStringLiteral("old.list.example"))
                                       .code == 0;
            booted = booted && wineRegAdd(base, key, QStringLiteral("001"),
                                          QStringLiteral("older.list.example"))
                                       .code == 0;
        }
        runWine(base, QStringLiteral("wineserver"), {QStringLiteral("-w")});
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        if (!haveWine32())
            GTEST_SKIP() << "wine32 (Debian's wine32:i386) is not installed: the game cannot run";
        ASSERT_TRUE(booted) << "wineboot failed";
        ASSERT_TRUE(work.isValid());
        home = work.filePath(QStringLiteral("home"));
    }

    void TearDown() override {
        if (bgate.state() != QProcess::NotRunning) {
            bgate.kill();
            bgate.waitForFinished(5000);
        }
        for (const Layout& l : used) {
            (void)writeFile(l.gameDir + QStringLiteral("/quit"), {});
            runWine(l.prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
            runWine(l.prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")}, 30);
        }
    }

    // A real prefix where the manager keeps it: a copy of the one wineboot made.
    QString copyPrefix(const QString& to) {
        QDir().mkpath(QFileInfo(to).path());
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), base, to}), 0);
        return to;
    }
    // The game and a level beside it.
    void putGame(const QString& folder) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(FAKE_GAME32), folder + QStringLiteral("/Jazz2.exe")));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/race1.j2l"), "level"));
    }
    // A Wine program that notes each use (its prefix, arguments and Esync choice) and runs the
    // system's.
    QString wrapper(const QString& path) {
        EXPECT_TRUE(writeExecutable(
            path,
            "#!/bin/sh\nprintf '%s|%s|esync=%s\\n' \"$WINEPREFIX\" \"$*\" \"$WINEESYNC\" >> '" +
                QFile::encodeName(uses()) + "'\nexec wine \"$@\"\n"));
        return path;
    }
    QString uses() const { return work.filePath(QStringLiteral("wine-uses.txt")); }

    void writeStore(const QByteArray& settings) {
        ASSERT_TRUE(
            writeFile(home + QStringLiteral("/.config/BGATE/BGATE.conf"),
                      "[Options]\nPublic=0\n\n[Settings]\nPrimaryListServer=" + kPrimary.toUtf8() +
                          "\nSecondaryListServer=" + kSecondary.toUtf8() + "\n" + settings));
    }

    // The real launcher in the player's home, Yes answered, Next and Finish clicked; what the
    // game wrote down at its start, empty when it did not start.
    std::map<QString, QString> serveRace(const Layout& expected) {
        used.push_back(expected);
        QFile::remove(expected.gameDir + QStringLiteral("/jazz2-seen.txt"));
        QProcessEnvironment env = wineEnvironment({});
        for (const char* name : {"WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("run")));
        QDir().mkpath(work.filePath(QStringLiteral("run")));
        QFile(work.filePath(QStringLiteral("run")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("BGATE_UNATTENDED"), QStringLiteral("yes"));
        bgate.setProcessEnvironment(env);
        bgate.setWorkingDirectory(work.path());
        log = work.filePath(QStringLiteral("bgate.log"));
        bgate.setStandardErrorFile(log);
        bgate.start(QStringLiteral(BGATE_PROGRAM), {});
        if (!bgate.waitForStarted(10000))
            return {};
        const QString window = windowNamed(QStringLiteral("Brindlegate"));
        if (window.isEmpty())
            return {};
        click(window, 340, 276); // Next >: the server setup page, Race chosen
        click(window, 340, 276); // Finish
        std::map<QString, QString> values;
        const QString seen = expected.gameDir + QStringLiteral("/jazz2-seen.txt");
        for (QDeadlineTimer deadline(120000); !QFileInfo::exists(seen) && !deadline.hasExpired();)
            QThread::msleep(100);
        for (const QByteArray& line : readFile(seen).split('\n')) {
            const qsizetype at = line.indexOf('=');
            if (at > 0)
                values[QString::fromLatin1(line.left(at))] = QString::fromLatin1(line.mid(at + 1));
        }
        bgate.kill();
        bgate.waitForFinished(5000);
        return values;
    }

    // What a player of that layout sees: the question, the rewrite, the game run with that
    // Wine in that prefix, reading the new entries.
    void expectPlayed(const Layout& layout, const char* manager) {
        const std::map<QString, QString> seen = serveRace(layout);
        const QByteArray said = readFile(log);
        ASSERT_FALSE(seen.empty())
            << "the game did not start; the launcher said: " << said.toStdString();
        EXPECT_TRUE(said.contains("IMPORTANT! Please read this!")) << said.toStdString();
        if (manager) {
            EXPECT_TRUE(said.contains(QByteArray("the game as ") + manager + " installed it"))
                << said.toStdString();
        }
        EXPECT_TRUE(seen.at("commandline")
                        .endsWith(QStringLiteral(
                            " -SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -nospy")))
            << seen.at("commandline").toStdString();
        EXPECT_EQ(seen.at("level_opened"), QStringLiteral("1"));
        for (const char* key : {"std/1.23", "hh/1.23"}) {
            EXPECT_EQ(seen.at(QLatin1String(key) + QStringLiteral("/000")), kSecondary) << key;
            EXPECT_EQ(seen.at(QLatin1String(key) + QStringLiteral("/001")), kPrimary) << key;
        }
        // The wrapper ran the game, in the prefix: as the game's own file named there.
        const QString game = layout.gameDir + QStringLiteral("/Jazz2.exe");
        EXPECT_TRUE(readFile(uses()).contains((layout.prefix + u'|' + game).toUtf8()))
            << "uses of " << layout.wine.toStdString() << ": " << readFile(uses()).toStdString();
    }

public:
    // The managers' layouts, for the cases to name.
    // The GOG game outside its prefix, as Heroic installs it; a Wine build.
    Layout heroic() {
        Layout l;
        l.gameDir = home + QStringLiteral("/Games/Heroic/Jazz Jackrabbit 2");
        putGame(l.gameDir);
        l.prefix =
            copyPrefix(home + QStringLiteral("/Games/Heroic/Prefixes/default/Jazz Jackrabbit 2"));
        const QString config = home + QStringLiteral("/.config/heroic");
        l.wine = wrapper(config + QStringLiteral("/tools/wine/Wine-Test-8.0/bin/wine"));
        EXPECT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), l.gameDir,
                                QStringLiteral("~/Games/Heroic/Prefixes/default/Jazz Jackrabbit 2"),
                                l.wine, QStringLiteral("wine")));
        return l;
    }
    // A Proton build: its own wine, in the pfx folder of the prefix Heroic names.
    Layout heroicProton() {
        Layout l;
        l.gameDir = home + QStringLiteral("/Games/Heroic/Jazz Jackrabbit 2");
        putGame(l.gameDir);
        const QString compat = home + QStringLiteral("/Games/Heroic/Prefixes/default/JJ2");
        l.prefix = copyPrefix(compat + QStringLiteral("/pfx"));
        const QString config = home + QStringLiteral("/.config/heroic");
        const QString proton = config + QStringLiteral("/tools/proton/GE-Proton-Test");
        l.wine = wrapper(proton + QStringLiteral("/files/bin/wine"));
        EXPECT_TRUE(writeExecutable(proton + QStringLiteral("/proton"), "#!/bin/false\n"));
        EXPECT_TRUE(writeHeroic(config, QStringLiteral("1207658930"), l.gameDir, compat,
                                proton + QStringLiteral("/proton"), QStringLiteral("proton")));
        return l;
    }
    // The game inside the prefix Lutris made for it, with a Wine build Lutris downloaded.
    Layout lutris() {
        Layout l;
        l.prefix = copyPrefix(home + QStringLiteral("/Games/jazz-jackrabbit-2"));
        l.gameDir = l.prefix + QStringLiteral("/drive_c/GOG Games/Jazz Jackrabbit 2");
        putGame(l.gameDir);
        const QString root = home + QStringLiteral("/.local/share/lutris");
        l.wine = wrapper(root + QStringLiteral("/runners/wine/lutris-test-x86_64/bin/wine"));
        EXPECT_TRUE(writeLutris(root, QStringLiteral("jazz-jackrabbit-2-1764590400"),
                                l.gameDir + QStringLiteral("/Jazz2.exe"), l.prefix,
                                QStringLiteral("lutris-test-x86_64")));
        return l;
    }
    // A bottle, itself the prefix, with the game added to its programs by a Windows path.
    Layout bottles() {
        Layout l;
        const QString root = home + QStringLiteral("/.local/share/bottles");
        l.prefix = copyPrefix(root + QStringLiteral("/bottles/Jazz"));
        l.gameDir = l.prefix + QStringLiteral("/drive_c/Games/Jazz2");
        putGame(l.gameDir);
        l.wine = wrapper(root + QStringLiteral("/runners/soda-test/bin/wine"));
        EXPECT_TRUE(writeBottle(root, QStringLiteral("Jazz"), QStringLiteral("soda-test"),
                                QStringLiteral("C:\\Games\\Jazz2\\Jazz2.exe")));
        return l;
    }

protected:
    // The wineservers running in this PID namespace for the prefix.
    static int serversOf(const QString& prefix) {
        int count = 0;
        const QByteArray ours = "WINEPREFIX=" + QFile::encodeName(prefix);
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.toInt() > 0 &&
                readFile(QStringLiteral("/proc/%1/comm").arg(pid)).startsWith("wineserver") &&
                readFile(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(ours))
                ++count;
        }
        return count;
    }

    QTemporaryDir work{QDir::currentPath() + QStringLiteral("/manager-player-XXXXXX")};
    QString home;
    QString log;
    QProcess bgate;
    std::vector<Layout> used;
};

struct ManagerCase {
    const char* name;
    const char* manager; // as standard error names it
    Layout (ManagerPlayer::*lay)();
};

void PrintTo(const ManagerCase& c, std::ostream* out) {
    *out << c.name;
}

class ManagerPlayerCases : public ManagerPlayer, public ::testing::WithParamInterface<ManagerCase> {
protected:
    Layout lay() { return (this->*GetParam().lay)(); }
};

TEST_P(ManagerPlayerCases, TheGameIsFoundFixedAndServedWithTheManagersWine) {
    const Layout layout = lay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(writeStore({}));
    expectPlayed(layout, GetParam().manager);
}

TEST_P(ManagerPlayerCases, AStoreWithTheSettingsSetWins) {
    const Layout managed = lay();
    ASSERT_FALSE(HasFatalFailure());
    Layout mine;
    mine.prefix = copyPrefix(work.filePath(QStringLiteral("my-prefix")));
    mine.gameDir = mine.prefix + QStringLiteral("/drive_c/Mine/Jazz2");
    ASSERT_NO_FATAL_FAILURE(putGame(mine.gameDir));
    mine.wine = wrapper(work.filePath(QStringLiteral("my-wine")));
    ASSERT_NO_FATAL_FAILURE(writeStore("WinePrefix=" + mine.prefix.toUtf8() +
                                       "\nGameDirectory=" + mine.gameDir.toUtf8() +
                                       "\nGameRunner=" + mine.wine.toUtf8() + "\n"));
    expectPlayed(mine, nullptr);
    EXPECT_FALSE(readFile(uses()).contains(managed.prefix.toUtf8()))
        << "the manager's prefix was used: " << readFile(uses()).toStdString();
    EXPECT_FALSE(readFile(log).contains("installed it")) << readFile(log).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Managers, ManagerPlayerCases,
    ::testing::Values(ManagerCase{"Heroic", "Heroic", &ManagerPlayer::heroic},
                      ManagerCase{"HeroicProton", "Heroic", &ManagerPlayer::heroicProton},
                      ManagerCase{"Lutris", "Lutris", &ManagerPlayer::lutris},
                      ManagerCase{"Bottles", "Bottles", &ManagerPlayer::bottles}),
    [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

// The manager's game still runs, its wineserver started with Esync (Lutris's default) under the
// manager's own TMPDIR, which Debian's Wine puts the server's folder below: Yes goes into that
// server through the manager's Wine with the same Esync choice, which a staging build's client
// must share with its server, and the game started next joins that server and reads the new
// entries from it.
TEST_F(ManagerPlayer, YesAndTheGameGoThroughTheManagersRunningWineserver) {
    const Layout layout = lutris();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(writeStore({}));
    const QString managerTmp = work.filePath(QStringLiteral("manager-tmp"));
    ASSERT_TRUE(QDir().mkpath(managerTmp));
    QProcess server;
    QProcessEnvironment env = wineEnvironment(layout.prefix);
    env.insert(QStringLiteral("TMPDIR"), managerTmp);
    env.insert(QStringLiteral("WINEESYNC"), QStringLiteral("1"));
    server.setProcessEnvironment(env);
    server.start(QStringLiteral("wineserver"), {QStringLiteral("-p")});
    ASSERT_TRUE(server.waitForFinished(30000));
    const QByteArray systemBefore = readFile(layout.prefix + QStringLiteral("/system.reg"));

    expectPlayed(layout, "Lutris");
    const QByteArray uses = readFile(this->uses());
    EXPECT_TRUE(uses.contains((layout.prefix + QStringLiteral("|reg import ")).toUtf8()))
        << "Yes did not go through the manager's Wine: " << uses.toStdString();
    for (const QByteArray& use : uses.split('\n')) {
        if (!use.isEmpty()) {
            EXPECT_TRUE(use.endsWith("|esync=1"))
                << "not run with the server's Esync: " << use.toStdString();
        }
    }
    EXPECT_EQ(readFile(layout.prefix + QStringLiteral("/system.reg")), systemBefore)
        << "the file is the running server's to write";
    EXPECT_EQ(serversOf(layout.prefix), 1) << "a second wineserver was started for the prefix";
}

} // namespace
