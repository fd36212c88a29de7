// A player whose kernel refuses the chat tool the game's memory, as Ubuntu's does (Yama's
// ptrace_scope 1), simulated by a library preloaded into the tool alone: the real glimmerchat,
// started as installed, reaches the game under real Wine through its helper in the game's own
// Wine, Debian's or a manager's at another path with its server under another TMPDIR and Esync
// set, and the game's line comes out accented.
#include "support/Files.h"
#include "support/WineGame.h"
#include "support/XdoTool.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace {

struct Layout {
    const char* name;
    bool manager; // the game runs with a manager's Wine build, TMPDIR and Esync
};

class RefusedPlayer : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        if (!haveWine32())
            GTEST_SKIP() << "wine32 (Debian's wine32:i386, the 32-bit Wine) is not installed";
        ASSERT_TRUE(work.isValid());
    }
    void TearDown() override {
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(5000);
        }
        game.stop();
        for (const QString& tmp : {QString(), work.filePath(QStringLiteral("manager-tmp"))}) {
            QProcessEnvironment env = wineEnvironment(game.prefix);
            if (!tmp.isEmpty())
                env.insert(QStringLiteral("TMPDIR"), tmp);
            QProcess server;
            server.setProcessEnvironment(env);
            server.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
            server.waitForFinished(30000);
        }
    }

    // The tool as a player starts it: its own settings and runtime folders, a WINEPREFIX and a
    // TMPDIR that are not the game's, and the refusal preloaded.
    QProcessEnvironment toolEnvironment(bool refused) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), work.filePath(QStringLiteral("not-the-game")));
        env.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tool-tmp")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (refused)
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REFUSAL_LIBRARY));
        // The tool's sanitizer runtime then does not come first; it works as well.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                       QStringLiteral("verify_asan_link_order=0"));
        return env;
    }

    // Starts the tool, switches it on, types a line into the game and waits for its accents.
    void accentsThroughTheTool(const QProcessEnvironment& env) {
        QDir().mkpath(work.filePath(QStringLiteral("tool-tmp")));
        QDir().mkpath(work.filePath(QStringLiteral("run")));
        QFile(work.filePath(QStringLiteral("run")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        tool.setProcessEnvironment(env);
        tool.setStandardErrorFile(log);
        tool.start(QStringLiteral(GLIMMERCHAT_PROGRAM), {});
        ASSERT_TRUE(tool.waitForStarted(10000));
        const QString window = windowNamed(QStringLiteral("Glimmer"));
        ASSERT_FALSE(window.isEmpty()) << readFile(log).toStdString();
        click(window, 50, 30); // "Set Glimmer to On"
        ASSERT_TRUE(game.type("aeiou"));
        const std::vector<std::set<unsigned char>> forms = {{0xe4, 0xe5, 0xe2, 0xe3, 0xe1, 0xe0},
                                                            {0xea, 0xe8, 0xeb, 0xe9},
                                                            {0xef, 0xee, 0xed, 0xec},
                                                            {0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf8},
                                                            {0xf9, 0xfa, 0xfb, 0xfc}};
        const bool accented = game.awaitLine([&](const QByteArray& line) {
            if (line.size() != 5)
                return false;
            for (int i = 0; i < 5; ++i)
                if (!forms[i].count(static_cast<unsigned char>(line[i])))
                    return false;
            return true;
        });
        EXPECT_TRUE(accented) << "the game's line is " << game.line().toHex().toStdString()
                              << "; the tool said: " << readFile(log).toStdString();
        EXPECT_EQ(tool.state(), QProcess::Running);
    }

    QTemporaryDir work{QDir::currentPath() + QStringLiteral("/refused-player-XXXXXX")};
    WineGame game{work.path()};
    QProcess tool;
    QString log = work.filePath(QStringLiteral("glimmerchat.log"));
};

TEST_P(RefusedPlayer, TheToolReachesTheGameThroughItsHelperInTheGamesWine) {
    const QString booted = game.boot(QStringLiteral(FAKE_GAME32));
    ASSERT_TRUE(booted.isEmpty()) << booted.toStdString();
    QProcessEnvironment env = wineEnvironment(game.prefix);
    QString wine = QStringLiteral("/usr/lib/wine/wine");
    if (GetParam().manager) {
        wine = managerWine(work.filePath(QStringLiteral("manager")));
        const QString tmp = work.filePath(QStringLiteral("manager-tmp"));
        QDir().mkpath(tmp);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("WINEESYNC"), QStringLiteral("1"));
    }
    ASSERT_TRUE(game.start(wine, env)) << "the game did not start under " << wine.toStdString();
    ASSERT_NO_FATAL_FAILURE(accentsThroughTheTool(toolEnvironment(true)));

    const QString said = QString::fromLocal8Bit(readFile(log));
    EXPECT_EQ(said.count(QStringLiteral("reaching the game")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("through the helper")) &&
                said.contains(QStringLiteral("in the game's Wine ") + wine))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Couldn't"))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(DebianAndManager, RefusedPlayer,
                         ::testing::Values(Layout{"DebiansWine", false},
                                           Layout{"ManagersWine", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the kernel has Yama, the refusal is the kernel's own: a user without rights, no library.
class YamaPlayer : public RefusedPlayer {};

TEST_F(YamaPlayer, TheKernelsOwnRefusalIsMetTheSameWay) {
    const QByteArray scope = readFile(QStringLiteral("/proc/sys/kernel/yama/ptrace_scope"));
    if (scope.isEmpty())
        GTEST_SKIP() << "this kernel has no Yama (no /proc/sys/kernel/yama/ptrace_scope): the "
                        "refusal is simulated in RefusedPlayer only";
    if (scope.trimmed() == "0")
        GTEST_SKIP() << "Yama's ptrace_scope is 0 here: the kernel refuses nothing";
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, which Yama never refuses: run the suite as a user without "
                        "rights to meet its refusal";
    const QString booted = game.boot(QStringLiteral(FAKE_GAME32));
    ASSERT_TRUE(booted.isEmpty()) << booted.toStdString();
    ASSERT_TRUE(game.start(QStringLiteral("/usr/lib/wine/wine"), wineEnvironment(game.prefix)));
    ASSERT_NO_FATAL_FAILURE(accentsThroughTheTool(toolEnvironment(false)));
    EXPECT_TRUE(readFile(log).contains("through the helper")) << readFile(log).toStdString();
}

} // namespace
