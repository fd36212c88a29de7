// The tokens of a second copy's start reach the running copy over the single-copy channel:
// from the guard's own call, from a raw peer, and from the real second program's environment.
#include "shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#ifndef BGATE_PROGRAM
#error "BGATE_PROGRAM must name the launcher program"
#endif

namespace {

class ActivationTokensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(first.acquire());
    }

    // What the running copy hears, or nullopt when it hears nothing within the deadline.
    std::optional<ActivationTokens> heard(QSignalSpy& spy) {
        if (spy.isEmpty() && !spy.wait(5000))
            return std::nullopt;
        return spy.takeFirst().at(0).value<ActivationTokens>();
    }

    // Sends raw bytes as a peer would, from another thread (a pipe's writer may wait for its
    // reader, which answers from this thread's event loop).
    void sendRaw(const QByteArray& bytes) {
        const QString path = first.socketPath();
        auto sent = std::async(std::launch::async, [path, bytes] {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(5000))
                return false;
            socket.write(bytes);
            const bool written = socket.waitForBytesWritten(5000);
            socket.disconnectFromServer();
            return written;
        });
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(5);
        EXPECT_TRUE(sent.get());
    }

    QTemporaryDir runtime;
    SingleInstance first{runtime.path()};
};

struct TokenCase {
    const char* what;
    ActivationTokens sent;
    ActivationTokens heard;
};

TEST_F(ActivationTokensTest, TheSecondCopysTokensReachTheFirst) {
    const QString longest(1024, QLatin1Char('t'));
    const TokenCase cases[] = {
        {"none", {}, {}},
        {"Wayland's", {"4c1a-token_01", {}}, {"4c1a-token_01", {}}},
        {"X11's", {{}, "launcher-3-host_TIME4711"}, {{}, "launcher-3-host_TIME4711"}},
        {"both", {"w", "x_TIME1"}, {"w", "x_TIME1"}},
        {"the longest", {longest, {}}, {longest, {}}},
        {"too long", {longest + "t", "ok"}, {{}, "ok"}},
        {"with a blank", {"two words", {}}, {}},
        {"with a line break", {"one\nDESKTOP_STARTUP_ID=smuggled", {}}, {}},
        {"beyond ASCII", {QString::fromUtf8("t\xc3\xa9"), {}}, {}},
    };
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    SingleInstance second(runtime.path());
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto sent = std::async(std::launch::async,
                               [&] { return second.activateRunningCopy(c.sent, 5000); });
        const auto tokens = heard(spy);
        ASSERT_TRUE(tokens);
        EXPECT_EQ(tokens->wayland.toStdString(), c.heard.wayland.toStdString());
        EXPECT_EQ(tokens->startupId.toStdString(), c.heard.startupId.toStdString());
        EXPECT_TRUE(sent.get());
    }
}

TEST_F(ActivationTokensTest, WhatARawPeerSendsIsReadOnlyAsAWholeRequest) {
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    // The bare request of a copy that hands over nothing.
    sendRaw("activate\n");
    auto tokens = heard(spy);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, ActivationTokens{});
    // Unknown lines and a malformed token are passed over; the good token stays.
    sendRaw(
        "activate\nCOLOUR=blue\nnoequals\nXDG_ACTIVATION_TOKEN=\nDESKTOP_STARTUP_ID=id_TIME9\n");
    tokens = heard(spy);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, (ActivationTokens{{}, "id_TIME9"}));
    // Not a request, and a request past the size any desktop's token needs: nothing is heard.
    sendRaw("hello\nXDG_ACTIVATION_TOKEN=t\n");
    sendRaw("activate\nXDG_ACTIVATION_TOKEN=" + QByteArray(20000, 't') + "\n");
    // The channel still answers a good request after those.
    sendRaw("activate\nXDG_ACTIVATION_TOKEN=after\n");
    tokens = heard(spy);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->wayland, "after");
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(ActivationTokensTest, TheSecondProgramHandsOnTheTokensItWasStartedWith) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the program's guard folder cannot be handed to it there";
#endif
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    QTemporaryDir config;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BGATE_UNATTENDED", "no");
    env.insert("WINEPREFIX", config.path() + "/no-prefix");
    env.insert("XDG_ACTIVATION_TOKEN", "from-the-dock");
    env.insert("DESKTOP_STARTUP_ID", "dock-1-host_TIME123");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(BGATE_PROGRAM), {});
    const auto tokens = heard(spy);
    // The wait for the request runs the event loop, which may already have seen the end.
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(20000));
    ASSERT_TRUE(tokens) << second.readAllStandardError().toStdString();
    EXPECT_EQ(tokens->wayland, "from-the-dock");
    EXPECT_EQ(tokens->startupId, "dock-1-host_TIME123");
}

} // namespace
