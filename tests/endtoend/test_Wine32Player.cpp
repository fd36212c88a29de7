// A player's set-up on Linux, end to end under real Wine: a prefix made by wineboot, the 32-bit
// game as drive_c/<folder>/Jazz2.exe with outdated list server entries, the real bgate found it
// with no GameDirectory and serves Race through Wine, driven with real clicks on an X display;
// then the real glimmerchat accents the game's chat line.
#include "support/Files.h"
#include "support/Locales.h"
#include "support/QtPrinters.h"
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
#include <set>

#ifndef FAKE_GAME32
#error "FAKE_GAME32 must name the 32-bit fake game"
#endif

namespace {

const QString kPrimary = QStringLiteral("127.0.0.77");
const QString kSecondary = QStringLiteral("secondary.list.example");
const QString kStandard123 =
    QStringLiteral("HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\List Servers");
const QString kHolidayHare = QStringLiteral(
    "HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List Servers");

// Written beside and renamed over, as the game would never see half of it.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".part"), path);
}

// Processes of this user, other than this prefix's, that the chat tool would take for the game:
// named jazz2.exe in any case of its letters.
QStringList otherGames(const QString& prefix) {
    QStringList others;
    const QByteArray ours = "WINEPREFIX=" + QFile::encodeName(prefix);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        const QString comm =
            QString::fromLatin1(readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed());
        if (comm.compare(QLatin1String("jazz2.exe"), Qt::CaseInsensitive) != 0)
            continue;
        if (!readFile(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(ours))
            others << pid + QLatin1Char(' ') +
                          QString::fromLocal8Bit(
                              readFile(QStringLiteral("/proc/%1/cmdline").arg(pid))
                                  .replace('\0', ' '));
    }
    return others;
}

class Wine32Player : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveWine32())
            GTEST_SKIP() << "wine32 (Debian's wine32:i386, the 32-bit Wine) is not installed: "
                            "the 32-bit game cannot run";
        ASSERT_TRUE(work.isValid());
        prefix = work.filePath(QStringLiteral("prefix"));
        gameDir = prefix + QStringLiteral("/drive_c/Games/Jazz Jackrabbit 2");
    }

    void TearDown() override {
        // Whatever happened: the game asked to end, the programs ended, the prefix's server too.
        if (!gameDir.isEmpty())
            writeWhole(gameDir + QStringLiteral("/quit"), {});
        for (QProcess* p : {&glimmerchat, &bgate, &game}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        if (!prefix.isEmpty() && QFileInfo::exists(prefix)) {
            run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
            run(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 30);
        }
    }

    // The environment of the two programs: the test's own settings store and runtime folder,
    // the real X display, and a WINEPREFIX that is not the game's: the store names that one.
    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = wineEnvironment(prefix);
        env.insert(QStringLiteral("WINEPREFIX"), work.filePath(QStringLiteral("not-the-game")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    using Result = WineResult;
    Result run(const QString& program, const QStringList& args, int seconds = 240) {
        return runWine(prefix, program, args, seconds);
    }

    void regAdd(const QString& key, const QString& name, const QString& data) {
        const Result r = wineRegAdd(prefix, key, name, data);
        ASSERT_EQ(r.code, 0) << r.output.toStdString();
    }

    // The screen where the window lies, with what lies over it, into the suite's photographs.
    static void photograph(const char* name, const QString& window) {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        geometry.waitForFinished(10000);
        std::map<QString, QString> g;
        for (const QString& line : QString::fromLatin1(geometry.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            g[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        QDir().mkpath(QStringLiteral(SCREENS_DIR));
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4").arg(g["WIDTH"], g["HEIGHT"], g["X"], g["Y"]),
             QStringLiteral("+repage"),
             QStringLiteral(SCREENS_DIR "/") + QLatin1String(name) + QStringLiteral(".png")});
    }

    // Waits for a file written by the game; empty when it did not come.
    QByteArray awaitFile(const QString& path, int seconds) {
        QDeadlineTimer deadline(seconds * 1000);
        while (!deadline.hasExpired()) {
            if (QFileInfo::exists(path))
                return readFile(path);
            QThread::msleep(100);
        }
        return {};
    }

    // The values the game wrote down at its start, waiting for them; empty when it did not start.
    std::map<QString, QString> seenByTheGame(int seconds) {
        std::map<QString, QString> values;
        for (const QByteArray& line :
             awaitFile(gameDir + QStringLiteral("/jazz2-seen.txt"), seconds).split('\n')) {
            const qsizetype at = line.indexOf('=');
            if (at > 0)
                values[QString::fromLatin1(line.left(at))] = QString::fromLatin1(line.mid(at + 1));
        }
        return values;
    }

    // Waits until no game of something else runs: the chat tool takes the first game it finds.
    void awaitNoOtherGame() {
        QStringList others = otherGames(prefix);
        for (QDeadlineTimer wait(60000); !others.isEmpty() && !wait.hasExpired();
             others = otherGames(prefix))
            QThread::msleep(200);
        ASSERT_TRUE(others.isEmpty())
            << "another game process runs, which the chat tool would take: "
            << others.join(QStringLiteral("; ")).toStdString();
    }

    // Starts glimmerchat and switches it on with a click; the id of its window.
    QString startChatTool(const QProcessEnvironment& env) {
        glimmerchat.setProcessEnvironment(env);
        glimmerchat.setStandardErrorFile(work.filePath(QStringLiteral("glimmerchat.log")));
        glimmerchat.start(QStringLiteral(GLIMMERCHAT_PROGRAM), {});
        if (!glimmerchat.waitForStarted(10000))
            return {};
        const QString tool = windowNamed(QStringLiteral("Glimmer"));
        if (!tool.isEmpty())
            click(tool, 50, 30); // "Set Glimmer to On"
        return tool;
    }

    QTemporaryDir work{QDir::currentPath() + QStringLiteral("/wine32-player-XXXXXX")};
    QString prefix;
    QString gameDir;
    QProcess bgate;
    QProcess glimmerchat;
    QProcess game;
};

TEST_F(Wine32Player, FindsTheGameServesRaceAndAccentsItsChatLine) {
    // The player's prefix, with the game in a folder of its own and old list servers in it.
    const Result boot = run(QStringLiteral("wineboot"), {QStringLiteral("-i")});
    ASSERT_EQ(boot.code, 0) << boot.output.toStdString();
    ASSERT_TRUE(QDir().mkpath(gameDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_GAME32), gameDir + QStringLiteral("/Jazz2.exe")));
    ASSERT_TRUE(writeWhole(gameDir + QStringLiteral("/race1.j2l"), "level"));
    for (const QString& key : {kStandard123, kHolidayHare}) {
        regAdd(key, QStringLiteral("000"), QStringLiteral("old.list.example"));
        regAdd(key, QStringLiteral("001"), QStringLiteral("older.list.example"));
    }
    run(QStringLiteral("wineserver"), {QStringLiteral("-w")});

    // A store with no GameDirectory and no GameRunner; the server is not to be listed.
    ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("config/BGATE"))));
    ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("run"))));
    QFile(work.filePath(QStringLiteral("run")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(writeWhole(work.filePath(QStringLiteral("config/BGATE/BGATE.conf")),
                           "[Options]\nPublic=0\n\n[Settings]\nWinePrefix=" + prefix.toUtf8() +
                               "\nPrimaryListServer=" + kPrimary.toUtf8() +
                               "\nSecondaryListServer=" + kSecondary.toUtf8() + "\n"));

    // The launcher: the question answered Yes, then Next and Finish clicked on its window.
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("BGATE_UNATTENDED"), QStringLiteral("yes"));
    bgate.setProcessEnvironment(env);
    bgate.setWorkingDirectory(work.path());
    // Its boxes are written to standard error, kept in a file: no event loop reads a pipe here.
    const QString bgateLog = work.filePath(QStringLiteral("bgate.log"));
    bgate.setStandardErrorFile(bgateLog);
    bgate.start(QStringLiteral(BGATE_PROGRAM), {});
    ASSERT_TRUE(bgate.waitForStarted(10000));
    const QString launcher = windowNamed(QStringLiteral("Brindlegate"));
    ASSERT_FALSE(launcher.isEmpty()) << "the launcher's window did not show";
    EXPECT_TRUE(readFile(bgateLog).contains("IMPORTANT! Please read this!"))
        << "the outdated entries must be asked about";
    click(launcher, 340, 276); // Next >: the server setup page, Race chosen
    click(launcher, 340, 276); // Finish
    photograph("wine32-served", launcher);

    // What the game saw, as it saw it through Wine.
    std::map<QString, QString> values = seenByTheGame(120);
    ASSERT_FALSE(values.empty()) << "the game did not start; launcher said: "
                                 << readFile(bgateLog).toStdString();
    const QString windowsFolder = QStringLiteral("C:\\Games\\Jazz Jackrabbit 2");
    EXPECT_TRUE(values["commandline"].contains(windowsFolder + QStringLiteral("\\Jazz2.exe"),
                                               Qt::CaseInsensitive))
        << values["commandline"].toStdString();
    EXPECT_TRUE(values["commandline"].endsWith(
        QStringLiteral(" -SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -nospy")))
        << values["commandline"].toStdString();
    EXPECT_EQ(values["cwd"].compare(windowsFolder, Qt::CaseInsensitive), 0)
        << values["cwd"].toStdString();
    EXPECT_EQ(values["level"], QStringLiteral("race1.j2l"));
    EXPECT_EQ(values["level_opened"], QStringLiteral("1"));
    // The entries the game itself reads, in its own version, are the rewritten ones.
    for (const char* key : {"std/1.23", "hh/1.23"}) {
        EXPECT_EQ(values[QLatin1String(key) + QStringLiteral("/000")], kSecondary) << key;
        EXPECT_EQ(values[QLatin1String(key) + QStringLiteral("/001")], kPrimary) << key;
    }
    EXPECT_EQ(values["std/1.20/000"], QStringLiteral("<missing>"))
        << "nothing is written for a version the game is not";
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("not-the-game"))))
        << "Wine ran in the prefix of the launcher's environment, not in its WinePrefix";

    // The chat tool, switched on, accents the line typed into the game. It takes the first
    // game it finds, so a game of something else running meanwhile must be gone first.
    ASSERT_NO_FATAL_FAILURE(awaitNoOtherGame());
    const QString glimmerLog = work.filePath(QStringLiteral("glimmerchat.log"));
    ASSERT_FALSE(startChatTool(programEnvironment()).isEmpty())
        << "the chat tool's window did not show: " << readFile(glimmerLog).toStdString();
    const QByteArray typed = "aeiou s?";
    ASSERT_TRUE(writeWhole(gameDir + QStringLiteral("/chatline-in.txt"), typed));
    // Each typed byte and the Windows-1252 bytes it may become.
    const std::vector<std::set<unsigned char>> forms = {{0xe4, 0xe5, 0xe2, 0xe3, 0xe1, 0xe0},
                                                        {0xea, 0xe8, 0xeb, 0xe9},
                                                        {0xef, 0xee, 0xed, 0xec},
                                                        {0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf8},
                                                        {0xf9, 0xfa, 0xfb, 0xfc},
                                                        {' '},
                                                        {'$'},
                                                        {0xbf}};
    QByteArray line;
    bool accented = false;
    QDeadlineTimer deadline(30000);
    while (!accented && !deadline.hasExpired()) {
        QThread::msleep(100);
        line =
            QByteArray::fromHex(readFile(gameDir + QStringLiteral("/chatline-out.txt")).trimmed());
        accented = line.size() == typed.size();
        for (qsizetype i = 0; accented && i < line.size(); ++i)
            accented = forms[size_t(i)].count(static_cast<unsigned char>(line[i])) == 1;
    }
    EXPECT_TRUE(accented) << "the game's chat line is " << line.toHex().toStdString()
                          << "; the tool said: " << readFile(glimmerLog).toStdString();
    EXPECT_EQ(glimmerchat.state(), QProcess::Running);
    photograph("wine32-chat", launcher);
}

// A player's game in another language: Wine gives the game the code page of the player's locale,
// the chat tool runs in an English locale of its own, and the game, reading its line in its code
// page, sees each accented form where the code page has it, else its best fit or the letter as
// typed, and no "?" that was not typed.
struct Player {
    const char* locale;
    const char* codePage;
    // Each typed character and what the game may show for it once accented.
    std::vector<QString> forms;
};

class Wine32Players : public Wine32Player, public ::testing::WithParamInterface<Player> {};

TEST_P(Wine32Players, TheGameSeesItsOwnFormsOrTheLettersAndNoQuestionMarkThatWasNotTyped) {
    const Player& player = GetParam();
    const Result boot = run(QStringLiteral("wineboot"), {QStringLiteral("-i")});
    ASSERT_EQ(boot.code, 0) << boot.output.toStdString();
    const QString locales = work.filePath(QStringLiteral("locales"));
    const QString made = makeLocales(locales, {QLatin1String(player.locale)});
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    ASSERT_TRUE(QDir().mkpath(gameDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_GAME32), gameDir + QStringLiteral("/Jazz2.exe")));

    QProcessEnvironment own = wineEnvironment(prefix);
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        own.remove(QLatin1String(name));
    own.insert(QStringLiteral("LANG"), QLatin1String(player.locale));
    own.insert(QStringLiteral("LOCPATH"), locales);
    game.setProcessEnvironment(own);
    game.setWorkingDirectory(gameDir);
    game.setStandardInputFile(QProcess::nullDevice());
    game.setStandardOutputFile(QProcess::nullDevice());
    game.setStandardErrorFile(QProcess::nullDevice());
    game.start(QStringLiteral("wine"), {gameDir + QStringLiteral("/Jazz2.exe")});
    ASSERT_TRUE(game.waitForStarted(10000));
    std::map<QString, QString> seen = seenByTheGame(120);
    ASSERT_EQ(seen["acp"], QLatin1String(player.codePage))
        << "Wine gave the game another code page";

    ASSERT_NO_FATAL_FAILURE(awaitNoOtherGame());
    // The tool runs on the same system, without the game's locales.
    QProcessEnvironment english = programEnvironment();
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE", "LOCPATH"})
        english.remove(QLatin1String(name));
    english.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    ASSERT_FALSE(startChatTool(english).isEmpty())
        << "the chat tool's window did not show: "
        << readFile(work.filePath(QStringLiteral("glimmerchat.log"))).toStdString();
    const QByteArray typed = "aeiou s?S";
    ASSERT_TRUE(writeWhole(gameDir + QStringLiteral("/chatline-in.txt"), typed));
    // Done once every letter that has a form shows one: the accents draw anew on every read
    // until the game holds a form, where one of the drawn forms is in its code page.
    QString line;
    QByteArray bytes;
    bool accented = false;
    for (QDeadlineTimer deadline(30000); !accented && !deadline.hasExpired();) {
        QThread::msleep(100);
        line = QString::fromUtf8(readFile(gameDir + QStringLiteral("/chatline-text.txt")));
        bytes =
            QByteArray::fromHex(readFile(gameDir + QStringLiteral("/chatline-out.txt")).trimmed());
        accented = line.size() == typed.size();
        for (qsizetype i = 0; accented && i < line.size(); ++i) {
            const QString& forms = player.forms[std::size_t(i)];
            accented = forms.contains(line[i]) && (forms.size() == 1 || line[i] != forms.back());
        }
    }
    EXPECT_TRUE(accented)
        << "the game reads its chat line as " << line.toStdString() << " ("
        << bytes.toHex().toStdString() << "); the tool said: "
        << readFile(work.filePath(QStringLiteral("glimmerchat.log"))).toStdString();
    EXPECT_EQ(bytes.count('?'), typed.count('?')) << bytes.toHex().toStdString();
    EXPECT_EQ(bytes.size(), typed.size());
    EXPECT_EQ(glimmerchat.state(), QProcess::Running);
}

// The forms of 1250 for each typed letter, the letter last; 1251 has none of them, so there only
// "s" changes.
INSTANTIATE_TEST_SUITE_P(
    PolishAndRussian, Wine32Players,
    ::testing::Values(Player{"pl_PL.UTF-8",
                             "1250",
                             {QStringLiteral("äâáa"), QStringLiteral("ëée"), QStringLiteral("îíi"),
                              QStringLiteral("óôöo"), QStringLiteral("úüu"), QStringLiteral(" "),
                              QStringLiteral("$"), QStringLiteral("?"), QStringLiteral("Š")}},
                      Player{"ru_RU.UTF-8",
                             "1251",
                             {QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("i"),
                              QStringLiteral("o"), QStringLiteral("u"), QStringLiteral(" "),
                              QStringLiteral("$"), QStringLiteral("?"), QStringLiteral("S")}}),
    [](const ::testing::TestParamInfo<Player>& info) {
        return std::string(info.param.locale).substr(0, 2);
    });

} // namespace
