// The real glimmerchat program beside the fake game, ended from outside: SIGTERM (a logout or
// shutdown) and SIGHUP (its terminal closed) end it as the close box does, with exit code 0.
#include "chattool/support/FakeChatGame.h"
#include "chattool/support/OtherGames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

#ifndef GLIMMERCHAT_PROGRAM
#error "GLIMMERCHAT_PROGRAM must name the chat tool program"
#endif

namespace {

// Whether the tool holds the game open: a descriptor of the game's /proc folder or memory.
bool holdsTheGame(qint64 tool, unsigned long game) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(tool);
    const QString gameFolder = QStringLiteral("/proc/%1").arg(game);
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        // The slash keeps a longer process number from matching: for game 123, "/proc/123/mem"
        // counts but "/proc/1234/mem" does not.
        if (target == gameFolder || target.startsWith(gameFolder + QLatin1Char('/')))
            return true;
    }
    return false;
}

class ToolEndedFromOutside : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { SKIP_IF_OTHER_GAME_RUNNING(); }
};

TEST_P(ToolEndedFromOutside, EndsAsTheCloseBoxDoes) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    // The explicit length of 6 keeps the closing zero byte, which a string built from the bare
    // literal would drop.
    game.put(0, std::string("hello\0", 6));
    QTemporaryDir runtime;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform needs no display, and the fresh runtime folder keeps this run apart
    // from the user's own session.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(GLIMMERCHAT_PROGRAM), {});
    ASSERT_TRUE(tool.waitForStarted(10000));
    QDeadlineTimer opened(20000);
    // The signal must reach a tool that already holds the game, so poll every 20 ms; the loop can
    // also end at the deadline, hence the second check below.
    while (!holdsTheGame(tool.processId(), game.pid()) && !opened.hasExpired() &&
           tool.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(holdsTheGame(tool.processId(), game.pid()))
        << "the tool never opened the game: " << tool.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(tool.processId()), GetParam());
    ASSERT_TRUE(tool.waitForFinished(20000)) << "the tool did not end";
    // A signal left to its default action would give CrashExit here, and the exit code means
    // something only after a normal exit.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << "the tool was killed";
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(game.line(), "hello");
}

INSTANTIATE_TEST_SUITE_P(Signals, ToolEndedFromOutside, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Every value but SIGTERM is named SIGHUP, so a third signal needs
                             // its own name: gtest requires unique ones.
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

} // namespace
