// One running copy per user: the real launcher program against the real guard.
#include "support/LauncherFixture.h"

#include "shell/SingleInstance.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <future>

#ifndef BGATE_PROGRAM
#error "BGATE_PROGRAM must name the launcher program"
#endif

namespace {
class SingleCopyTest : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(config.isValid());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The launcher program in its own store, with this test's runtime folder.
    std::unique_ptr<QProcess> startLauncher() {
#ifdef Q_OS_WIN
        // There the program's guard folder is the system's, not one a test can hand it; the
        // whole-program runs under Wine start a second copy instead.
        return nullptr;
#endif
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("BGATE_UNATTENDED", "no");
        env.insert("WINEPREFIX", config.path() + "/no-prefix");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(BGATE_PROGRAM), {});
        return process;
    }

    bool waitForFile(const QString& path) {
        for (int i = 0; i < 500 && !QFile::exists(path); ++i)
            QTest::qWait(20);
        return QFile::exists(path);
    }

    // The launcher program once it holds the guard in runtime; none if it never does.
    std::unique_ptr<QProcess> startGuardingLauncher() {
        auto process = startLauncher();
        const SingleInstance probe(runtime.path());
        if (!waitForFile(probe.socketPath()))
            return nullptr;
        return process;
    }

    QTemporaryDir runtime;
    QTemporaryDir config;
};

TEST_F(SingleCopyTest, ASecondGuardFailsAndCallsTheFirstToTheFront) {
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy called(&first, &SingleInstance::activationRequested);
    SingleInstance second(runtime.path());
    EXPECT_FALSE(second.acquire());
    // The call comes from another thread, as from another program: a pipe's writer may wait
    // for its reader, which answers from this thread's event loop.
    std::future<bool> sent =
        std::async(std::launch::async, [&second] { return second.activateRunningCopy(); });
    EXPECT_TRUE(called.wait(5000));
    EXPECT_TRUE(sent.get());
#ifndef Q_OS_WIN
    // Only the owner may open the socket.
    EXPECT_EQ(QFile::permissions(first.socketPath()) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
#endif
}

TEST_F(SingleCopyTest, TheFirstWindowComesToTheFrontWhenASecondCopyStarts) {
    SingleInstance first(runtime.path());
    services.instance = &first;
    frmBGATE& w = launcher();
    w.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(w.isMinimized(), 5000);
    SingleInstance second(runtime.path());
    ASSERT_FALSE(second.acquire());
    // From another thread, as from another program (see above).
    const auto call = [&second] {
        return std::async(std::launch::async, [&second] { return second.activateRunningCopy(); });
    };
    std::future<bool> sent = call();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isMinimized() && w.isVisible(), 5000);
    EXPECT_TRUE(sent.get());
    w.hide(); // and a window that is not shown at all is shown
    sent = call();
    QTRY_VERIFY_WITH_TIMEOUT(w.isVisible() && !w.isMinimized(), 5000);
    EXPECT_TRUE(sent.get());
    services.instance = nullptr;
}

TEST_F(SingleCopyTest, ALockThatCannotBeMadeDoesNotKeepTheLauncherFromStarting) {
    // A file where the folder should be: no lock can be made there, by anyone.
    QFile blocker(runtime.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SingleInstance guard(blocker.fileName());
    EXPECT_TRUE(guard.acquire());
    services.instance = &guard;
    frmBGATE w(services);
    EXPECT_TRUE(w.Form_Load());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SingleCopyTest, ASecondLauncherProgramEndsWithoutWritingItsStore) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the program's guard folder cannot be handed to it there";
#endif
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy called(&first, &SingleInstance::activationRequested);

    auto second = startLauncher();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
    EXPECT_TRUE(errors.contains("[Brindlegate] Another instance of BGATE is already running!  "
                                "Only one copy can run at a time."))
        << errors.toStdString();
    EXPECT_TRUE(called.count() == 1 || called.wait(5000));
    EXPECT_FALSE(QFile::exists(config.path() + "/BGATE/BGATE.conf"));
}

TEST_F(SingleCopyTest, ASecondWindowBehindARunningProgramShowsTheBoxAndEnds) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the program's guard folder cannot be handed to it there";
#endif
    auto first = startGuardingLauncher();
    ASSERT_TRUE(first);

    SingleInstance guard(runtime.path());
    services.instance = &guard;
    QFile::remove(storePath());
    frmBGATE second(services);
    EXPECT_FALSE(second.Form_Load());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_EQ(messages.boxes[0].title, "Brindlegate");
    EXPECT_EQ(messages.boxes[0].text,
              "Another instance of BGATE is already running!  Only one copy can run at a time.");
    EXPECT_EQ(QApplication::applicationDisplayName(), "$$$$$BGATE");
    QApplication::setApplicationDisplayName(QString());
    EXPECT_FALSE(QFile::exists(storePath()));

    first->kill();
    first->waitForFinished();
}

TEST_F(SingleCopyTest, ACopyThatCrashedDoesNotBlockTheNextStart) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the program's guard folder cannot be handed to it there";
#endif
    auto crashed = startGuardingLauncher();
    ASSERT_TRUE(crashed);
    crashed->kill(); // no chance to clean up its lock or socket
    ASSERT_TRUE(crashed->waitForFinished(5000));
    SingleInstance next(runtime.path());
    ASSERT_TRUE(QFile::exists(next.lockPath()));
    EXPECT_TRUE(next.acquire());
    // The new copy answers on the socket the dead one left behind.
    QSignalSpy called(&next, &SingleInstance::activationRequested);
    SingleInstance third(runtime.path());
    EXPECT_FALSE(third.acquire());
    EXPECT_TRUE(third.activateRunningCopy());
    EXPECT_TRUE(called.wait(5000));
}
} // namespace
