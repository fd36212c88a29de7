// One running copy per user: the real launcher program against the real guard.
#include "support/LauncherFixture.h"

#include "shell/SingleInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <future>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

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

    // The launcher program in its own store, with this test's runtime folder; started through
    // `through` (a program and its arguments) when given.
    std::unique_ptr<QProcess> startLauncher(const QStringList& through = {}) {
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
        if (through.isEmpty())
            process->start(QStringLiteral(BGATE_PROGRAM), {});
        else
            process->start(through.first(), through.mid(1) << QStringLiteral(BGATE_PROGRAM));
        return process;
    }

    bool waitForFile(const QString& path) {
        for (int i = 0; i < 500 && !QFile::exists(path); ++i)
            QTest::qWait(20);
        return QFile::exists(path);
    }

    // The launcher program once it holds the guard in runtime; none if it never does.
    std::unique_ptr<QProcess> startGuardingLauncher(const QStringList& through = {}) {
        auto process = startLauncher(through);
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

#ifndef Q_OS_WIN
// The arguments of unshare that start a program as the first process, pid 1, of a PID namespace
// of its own (ending it when unshare is killed), as sandboxes start programs; none where no
// such namespace can be made.
QStringList ownPidNamespace() {
    for (const QStringList& how : {QStringList{}, QStringList{"--user", "--map-root-user"}}) {
        const QStringList args =
            how + QStringList{"--pid", "--fork", "--mount-proc", "--kill-child"};
        QProcess probe;
        probe.start(QStringLiteral("unshare"), args + QStringList{"true"});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return QStringList{"unshare"} + args;
    }
    return {};
}

// Whether some process holds the lock on the file, asked without waiting.
bool lockIsHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST_F(SingleCopyTest, AStartThatGetsThePidOfACopyThatCrashedStarts) {
    const QStringList through = ownPidNamespace();
    if (through.isEmpty())
        GTEST_SKIP() << "no PID namespace can be made here";
    const SingleInstance probe(runtime.path());
    auto crashed = startGuardingLauncher(through);
    ASSERT_TRUE(crashed) << "the first start never held the lock";
    crashed->kill(); // and the launcher with it, with no chance to let go of anything
    ASSERT_TRUE(crashed->waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!lockIsHeld(probe.lockPath()), 10000);
    QFile left(probe.lockPath());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "the crashed copy left no lock";
    ASSERT_EQ(left.readLine().trimmed(), "1") << "the crashed copy was not pid 1";
    left.close();

    // The next start is pid 1 again, and the program named so is itself.
    auto next = startLauncher(through);
    SingleInstance caller(runtime.path());
    QDeadlineTimer deadline(20000);
    bool answered = false;
    while (!answered && next->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        answered = caller.activateRunningCopy({}, 200);
        if (!answered)
            next->waitForFinished(100);
    }
    EXPECT_TRUE(answered) << "the next start did not come up: "
                          << next->readAllStandardError().toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_TRUE(lockIsHeld(probe.lockPath()));
    EXPECT_FALSE(next->readAllStandardError().contains("Another instance of BGATE"));
    next->kill();
    next->waitForFinished(5000);
}

TEST_F(SingleCopyTest, TheLockIsTheOwnersAloneAndGoesWithTheRunningCopy) {
    {
        SingleInstance guard(runtime.path());
        ASSERT_TRUE(guard.acquire());
        EXPECT_TRUE(lockIsHeld(guard.lockPath()));
        EXPECT_EQ(QFile::permissions(guard.lockPath()) &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        // A program the launcher starts (the game) does not take the lock along.
        QProcess child;
        child.start(QStringLiteral("sh"),
                    {"-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done"});
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_FALSE(child.readAllStandardOutput().contains("BGATE.lock"));
    }
    // Let go on the way out, file and all.
    const SingleInstance after(runtime.path());
    EXPECT_FALSE(QFile::exists(after.lockPath()));
}
#endif
} // namespace
