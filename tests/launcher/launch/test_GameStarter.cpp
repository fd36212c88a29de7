// Real starts of the game through a recording runner.
#include "support/Files.h"
#include "support/LauncherFixture.h"

#include "launch/CommandLines.h"
#include "launch/GameStarter.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#ifndef FAKE_RUNNER
#error "FAKE_RUNNER must name the recording runner"
#endif

namespace {
// Runs of blanks leave no empty piece: the two blanks between "-CONNECT" and "-nospy" still give
// two pieces, and an empty text gives an empty list. This is checked against written-out lists
// because EveryModeAndTheClientReachTheRunner splits its expected texts with the same function and
// so could not notice a wrong split.
TEST(ArgumentPieces, DropEmptyOnes) {
    EXPECT_EQ(argumentPieces("-CONNECT  -nospy"), (QStringList{"-CONNECT", "-nospy"}));
    EXPECT_EQ(argumentPieces(""), QStringList{});
}

// Starts go through the real ProcessGameStarter to the recording runner.
class RealStartTest : public LauncherFixture {
protected:
    // The settings, the game file, the log variable and the starter are all in place before a test
    // body calls launcher(). A test that wants other settings stores them before that call.
    void SetUp() override {
        LauncherFixture::SetUp();
        ASSERT_TRUE(work.isValid());
        // The three blanks in the folder's name are deliberate: a start that joined and split its
        // command line would break the game's path at each of them.
        gameDir = work.path() + "/Jazz Jackrabbit 2 dir";
        ASSERT_TRUE(QDir().mkpath(gameDir));
        // An empty file will do, since the runner records its arguments and does not run the game.
        QFile game(gameDir + "/jazz2.exe");
        ASSERT_TRUE(game.open(QIODevice::WriteOnly));
        game.close();
        logPath = work.path() + "/runs.log";
        // Started processes inherit the environment, which is how the runner learns where to write
        // its log.
        qputenv("BGATE_RUNNER_LOG", logPath.toLocal8Bit());
        store("Settings/GameDirectory", gameDir);
        store("Settings/GameRunner", QStringLiteral(FAKE_RUNNER));
        services.starter = &real;
    }
    // The variable belongs to the whole test process; left set, it would point later starts at a
    // folder deleted with this fixture.
    void TearDown() override { qunsetenv("BGATE_RUNNER_LOG"); }

    // The runs recorded so far, waiting until `count` have arrived.
    std::vector<QStringList> runs(size_t count) const {
        // A started process writes its record in its own time, after the click that started it has
        // returned, so reading the log without waiting could miss it. Callers check the size
        // themselves before they index.
        return RunnerLog(logPath).awaitRuns(count);
    }

    QTemporaryDir work;
    QString gameDir;
    QString logPath;
    ProcessGameStarter real;
};

TEST_F(RealStartTest, EveryModeAndTheClientReachTheRunner) {
    frmBGATE& w = launcher();
    w.wiz2->chkList->setValue(0);
    w.btnNext->click();
    // Each start is awaited before the next, so the log holds them in the order they came.
    for (int mode : {0, 1, 2, 3, 4}) {
        w.wiz2->optMode[mode]->click();
        w.btnNext->click();
        // The log is not cleared between starts, so the count to wait for grows: mode 0 waits for
        // 1 run, mode 4 for 5.
        ASSERT_EQ(runs(mode + 1).size(), size_t(mode + 1));
    }
    w.btnBack->click();
    w.optLikeToDo[1]->click();
    // Only the client start has this checked: it ends in -spy, while the five server starts before
    // it end in -nospy.
    w.chkSpy->setChecked(true);
    w.btnNext->click();
    w.wiz3->txtAddress->setText("192.0.2.5");
    w.btnNext->click(); // keep-open is pressed by default: the launcher stays
    EXPECT_TRUE(messages.boxes.empty());

    const auto recorded = runs(6);
    ASSERT_EQ(recorded.size(), 6u);
    const QString exe = gameDir + "/jazz2.exe";
    // In the order of the starts: entries 0 to 4 belong to optMode[0] to optMode[4], entry 5 to
    // the client. A mode added to the loop needs its line at the same place here and a higher
    // count above.
    const char* expected[6] = {
        "-SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -nospy",
        "-SERVER share1.j2l -COOP -MEDIUM -MAXPLAYERS 16 -nospy",
        "-SERVER battle1.j2l -BATTLE -MAXPLAYERS 16 -COUNTS 10 -nospy",
        "-SERVER capture1.j2l -CAPTURE -MAXPLAYERS 16 -COUNTS 10 -nospy",
        "-SERVER treasur1.j2l -TREASURE -MAXPLAYERS 16 -COUNTS 100 -nospy",
        "-CONNECT 192.0.2.5 -spy",
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The path, blanks and all, is one argument; the text's pieces follow it.
        EXPECT_EQ(recorded[i], QStringList{exe} + argumentPieces(QLatin1String(expected[i])));
    }
}

// With an empty GameRunner the game file itself is executed. A copy of the recording runner takes
// its place, so the record holds only the game's arguments, without the path of jazz2.exe that
// comes first when a runner is used.
TEST_F(RealStartTest, TheGameItselfStartsWhenThereIsNoRunner) {
    // QFile::copy refuses to overwrite, so the empty file made in SetUp has to go first.
    QFile::remove(gameDir + "/jazz2.exe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_RUNNER), gameDir + "/jazz2.exe"));
    store("Settings/GameRunner", "");
    frmBGATE& w = launcher();
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    w.wiz3->txtAddress->setText("example.org");
    w.btnNext->click();
    const auto recorded = runs(1);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (QStringList{"-CONNECT", "example.org", "-nospy"}));
}

TEST_F(RealStartTest, AFailedStartShowsTheErrorAndTheLauncherStays) {
    // The case that removes the game stays last: nothing puts the file back, and a case after it
    // would fail for that reason as well as its own.
    const struct {
        const char* name;
        const char* runner;
        bool removeGame;
    } cases[] = {{"runner missing", "/nonexistent/runner", false},
                 {"game missing", FAKE_RUNNER, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store("Settings/GameRunner", QLatin1String(c.runner));
        if (c.removeGame)
            QFile::remove(gameDir + "/jazz2.exe");
        // The boxes pile up in the fixture; clearing them makes the count of 1 below speak for
        // this case alone.
        messages.boxes.clear();
        frmBGATE& w = launcher();
        QSignalSpy unloaded(&w, &frmBGATE::unloaded);
        // With keep-open pressed the launcher would stay after any start, and the zero count of
        // unloaded below would prove nothing.
        w.wiz3->chkOpen->setValue(0); // would close after a successful client start
        w.optLikeToDo[1]->click();
        // The first Next leads to the connect page, the second starts the game with the address as
        // the page has it.
        w.btnNext->click();
        w.btnNext->click();
        // There is no wait here: a failed start has to be reported before the click returns.
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].title, "Error!");
        EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
        EXPECT_EQ(messages.boxes[0].text,
                  "Either I could not spawn jazz2.exe (make sure bgate.exe is in the same "
                  "directory as jazz2.exe) or the connection with the server failed.");
        EXPECT_EQ(unloaded.count(), 0);
        EXPECT_FALSE(w.wiz3->isHidden());
    }
}

#ifndef Q_OS_WIN
// The prefix the game runs in, from the setting or the launcher's own environment, as Wine
// takes it; one that Wine would refuse is a failed start, told as one, with nothing started.
class PrefixStartTest : public RealStartTest {
protected:
    void SetUp() override {
        RealStartTest::SetUp();
        // Whether the variable was there is kept apart from its value, so that an empty one is put
        // back as empty and a missing one as missing.
        hadEnvironment = qEnvironmentVariableIsSet("WINEPREFIX");
        environmentBefore = qgetenv("WINEPREFIX");
        prefixLogPath = work.path() + "/prefixes.log";
        qputenv("BGATE_RUNNER_PREFIX_LOG", prefixLogPath.toLocal8Bit());
    }
    void TearDown() override {
        if (hadEnvironment)
            qputenv("WINEPREFIX", environmentBefore);
        else
            qunsetenv("WINEPREFIX");
        qunsetenv("BGATE_RUNNER_PREFIX_LOG");
        RealStartTest::TearDown();
    }
    // Where a start takes its prefix from. Null: the store has no such key, or the environment
    // no such variable.
    struct PrefixSource {
        const char* setting;
        const char* environment;

        // Null is replaced by a text because a std::string cannot be built from a null pointer; an
        // empty value shows as nothing beside the slash.
        std::string name() const {
            return std::string(setting ? setting : "(no setting)") + " / " +
                   (environment ? environment : "(no WINEPREFIX)");
        }
    };
    // Starts the game as a client with the prefix from there, keeping the launcher open, with
    // no message boxes from earlier starts.
    void startClient(const PrefixSource& from) {
        {
            // The inner scope destroys the QSettings object, which writes out its change, before
            // launcher() is called.
            QSettings s(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
            if (from.setting)
                s.setValue("Settings/WinePrefix", QString::fromUtf8(from.setting));
            else
                s.remove("Settings/WinePrefix");
        }
        // Both sources are set or removed at each call, so no case inherits a prefix from the one
        // before.
        if (from.environment)
            qputenv("WINEPREFIX", from.environment);
        else
            qunsetenv("WINEPREFIX");
        messages.boxes.clear();
        frmBGATE& w = launcher();
        w.optLikeToDo[1]->click();
        w.btnNext->click();
        w.btnNext->click();
    }
    QStringList prefixes() const {
        // A text that ends in a line break splits into one empty piece too many: "a\nb\n" gives
        // "a", "b" and "". An empty text still gives one piece, so there is one to remove.
        QStringList lines = QString::fromLocal8Bit(readFile(prefixLogPath)).split('\n');
        lines.removeLast(); // after the last line's end
        return lines;
    }

    bool hadEnvironment = false;
    QByteArray environmentBefore;
    QString prefixLogPath;
};

// A setting that is not empty wins, then a WINEPREFIX that is not empty, then .wine in the home
// folder. A leading ~ becomes the home folder from either source, and "~" alone is the home folder
// itself.
TEST_F(PrefixStartTest, TheGameRunsInThePrefixAsWineWouldTakeIt) {
    const QString home = QDir::homePath();
    const struct {
        PrefixSource from;
        QString prefix;
    } cases[] = {
        {{nullptr, nullptr}, home + "/.wine"},
        {{"", ""}, home + "/.wine"},
        {{"", "/srv/from-environment"}, "/srv/from-environment"},
        {{nullptr, "/srv/from-environment"}, "/srv/from-environment"},
        {{nullptr, "~/.wine-env"}, home + "/.wine-env"},
        {{"/opt/jj2/prefix", "/srv/from-environment"}, "/opt/jj2/prefix"},
        {{"~/.wine-jj2", nullptr}, home + "/.wine-jj2"},
        {{"~", "/srv/from-environment"}, home},
    };
    size_t started = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.name());
        startClient(c.from);
        ASSERT_EQ(runs(++started).size(), started);
        EXPECT_TRUE(messages.boxes.empty());
        EXPECT_EQ(prefixes().value(int(started) - 1), c.prefix);
    }
}

// The first case shows that a bad setting does not fall back to a good WINEPREFIX. The "~someone"
// and "~other" cases show that ~ is replaced only when it stands alone or before a slash.
TEST_F(PrefixStartTest, APrefixThatIsNoAbsolutePathIsAFailedStart) {
    const PrefixSource cases[] = {
        {".wine-jj2", "/srv/from-environment"},
        {"games/prefix", nullptr},
        {"~someone/.wine", nullptr},
        {"C:\\users\\wine", nullptr},
        {nullptr, "relative/prefix"},
        {"", "~other"},
    };
    for (const PrefixSource& from : cases) {
        SCOPED_TRACE(from.name());
        startClient(from);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].title, "Error!");
        EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
        EXPECT_FALSE(window->wiz3->isHidden()) << "the launcher stays on the connect page";
    }
    // The start fails before anything is started, so nothing can turn up later.
    EXPECT_TRUE(RunnerLog(logPath).runs().empty());
    EXPECT_FALSE(QFile::exists(prefixLogPath));
}
#endif

TEST_F(RealStartTest, KeepOpenPressedKeepsTheLauncherAfterAClientStartAndReleasedClosesIt) {
    frmBGATE& w = launcher();
    // A window that was never shown reports isVisible() as false, so without this the checks could
    // not tell staying from closing.
    w.show();
    QSignalSpy unloaded(&w, &frmBGATE::unloaded);
    ASSERT_TRUE(w.wiz3->chkOpen->isPressed());
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    w.wiz3->txtAddress->setText("192.0.2.7");
    w.btnNext->click();
    ASSERT_EQ(runs(1).size(), 1u);
    EXPECT_EQ(unloaded.count(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.wiz3->isHidden()); // still on the connect page, ready for another game

    QTest::mouseClick(w.wiz3->chkOpen, Qt::LeftButton); // released
    ASSERT_FALSE(w.wiz3->chkOpen->isPressed());
    // The page was not left after the first start, so one Next is enough for the second.
    w.btnNext->click();
    EXPECT_EQ(runs(2).size(), 2u);
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored("Options/Exit"), "0");
}

TEST_F(RealStartTest, AClientStartWithKeepOpenReleasedClosesTheLauncher) {
    frmBGATE& w = launcher();
    QSignalSpy unloaded(&w, &frmBGATE::unloaded);
    w.wiz3->chkOpen->click();
    ASSERT_FALSE(w.wiz3->chkOpen->isPressed());
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    w.btnNext->click();
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_EQ(stored("Options/Exit"), "0");
    // Awaited after the launcher has unloaded: the game's start must outlive the window that made
    // it.
    EXPECT_EQ(runs(1).size(), 1u);
}
} // namespace
