// The chat tool's access to the game where the kernel refuses it the game's memory, simulated by
// a library preloaded into this test program alone: the 32-bit game runs under real Wine, and
// the access reaches it through its helper in the game's Wine, or through process_vm_readv where
// only /proc/PID/mem is closed. The chat line's rules hold through the helper, and every fault
// of the helper, of the game's environment, of its Wine and of its server ends in a bounded time
// in "no handle" with the reason, never in a hang or a byte written.
#include "game/ChatLine.h"
#include "game/LinuxGameAccess.h"
#include "support/WineGame.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <iostream>
#include <memory>
#include <unistd.h>

using glimmer::GameOpening;
using glimmer::LinuxGameAccess;
using Status = glimmer::GameOpening::Status;
using Clock = std::chrono::steady_clock;

namespace {

// What the preloaded library refuses besides the game's memory, set while it runs.
void refuseAlso(const char* name) {
    using Set = void (*)(const char*);
    const auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, "bgate_refuse_also"));
    ASSERT_NE(set, nullptr) << "the refusal library is not preloaded";
    set(name);
}

void allowProcessVm(bool allowed) {
    using Set = void (*)(int);
    const auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, "bgate_refuse_allow_vm"));
    ASSERT_NE(set, nullptr) << "the refusal library is not preloaded";
    set(allowed ? 1 : 0);
}

// Processes here whose name begins so: the helpers, real or fake, that outlive their access.
int processesNamed(const QByteArray& start) {
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() > 0 &&
            readFile(QStringLiteral("/proc/%1/comm").arg(pid)).startsWith(start)) {
            const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
            if (!status.contains("State:\tZ"))
                ++count;
        }
    }
    return count;
}

class WineHelperAccess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveWine32() || std::getenv("BGATE_SHARED_PROCESSES"))
            return;
        work = new QTemporaryDir(QDir::currentPath() + QStringLiteral("/wine-helper-XXXXXX"));
        game = new WineGame(work->path());
        bootError = game->boot(QStringLiteral(FAKE_GAME32));
        if (bootError.isEmpty() && !startDebiansGame())
            bootError = QStringLiteral("the game did not start under Wine");
    }
    static void TearDownTestSuite() {
        if (game) {
            game->stop();
            runWine(game->prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
        }
        delete game;
        delete work;
        game = nullptr;
        work = nullptr;
    }
    static bool startDebiansGame() {
        return game->start(QStringLiteral("/usr/lib/wine/wine"), wineEnvironment(game->prefix));
    }

    void SetUp() override {
        if (!haveWine32())
            GTEST_SKIP() << "wine32 (Debian's wine32:i386, the 32-bit Wine) is not installed";
        if (const char* why = std::getenv("BGATE_SHARED_PROCESSES"))
            GTEST_SKIP() << "the game would not be this test's own: " << why;
        ASSERT_TRUE(bootError.isEmpty()) << bootError.toStdString();
        ASSERT_TRUE(game->running() || startDebiansGame());
        refuseAlso("");
        allowProcessVm(false);
    }

    // Opens until the helper has the game: reads give the line. The opening that does.
    static GameOpening openedThroughTheHelper(LinuxGameAccess& access) {
        for (QDeadlineTimer wait(60000); !wait.hasExpired(); QThread::msleep(20)) {
            GameOpening opening = access.open();
            char byte = 0;
            if (opening.status != Status::Opened ||
                opening.process->read(glimmer::ChatLineAddress, &byte, 1))
                return opening;
        }
        return {};
    }

    // The access with a program of this test in place of the helper.
    static glimmer::HelperChoice substitute(const char* mode) {
        return glimmer::HelperChoice{{}, {FAKE_HELPER, mode}};
    }

    static QTemporaryDir* work;
    static WineGame* game;
    static QString bootError;
};

QTemporaryDir* WineHelperAccess::work = nullptr;
WineGame* WineHelperAccess::game = nullptr;
QString WineHelperAccess::bootError;

TEST_F(WineHelperAccess, TheLinesRulesHoldThroughTheHelperAndItEndsWithItsAccess) {
    ASSERT_TRUE(game->type("abc"));
    {
        LinuxGameAccess access(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
        GameOpening opening = openedThroughTheHelper(access);
        ASSERT_EQ(opening.status, Status::Opened) << opening.reason;
        EXPECT_EQ(access.way(), LinuxGameAccess::Way::Helper);
        EXPECT_EQ(opening.process->ansiCodePage(), 1252u);
        opening.process.reset();
        // As the ticks do: a request that a busy machine makes late fails, and the next tick
        // asks again.
        const auto tickUntil = [&](auto tick) {
            for (QDeadlineTimer wait(30000); !wait.hasExpired(); QThread::msleep(10)) {
                GameOpening once = access.open();
                if (once.status == Status::Opened && tick(*once.process))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(tickUntil(
            [](glimmer::GameProcess& game) { return glimmer::readChatLine(game) == "abc"; }));

        // The player's edit since the read is never undone: the game no longer holds "abc".
        ASSERT_TRUE(game->type("xyz"));
        for (int tick = 0; tick < 20; ++tick) {
            GameOpening again = access.open();
            ASSERT_EQ(again.status, Status::Opened);
            glimmer::writeChatLineChanges(*again.process, "abc",
                                          "\xe4"
                                          "bc");
        }
        EXPECT_FALSE(game->awaitLine([](const QByteArray& line) { return line != "xyz"; }, 500))
            << game->line().toHex().toStdString();
        // Only the changed byte, where the game still holds what was read.
        EXPECT_TRUE(tickUntil([&](glimmer::GameProcess& process) {
            glimmer::writeChatLineChanges(process, "xyz", "xy\xfd");
            return game->awaitLine([](const QByteArray& line) { return line == "xy\xfd"; }, 200);
        })) << game->line().toHex().toStdString();
        EXPECT_EQ(processesNamed("glimmerchat-hel"), 1);
    }
    // Its pipe closed, the helper ends.
    for (QDeadlineTimer wait(10000); !wait.hasExpired() && processesNamed("glimmerchat-hel") > 0;)
        QThread::msleep(20);
    EXPECT_EQ(processesNamed("glimmerchat-hel"), 0);
}

TEST_F(WineHelperAccess, WhereOnlyTheMemoryFileIsClosedProcessVmReadsIt) {
    ASSERT_TRUE(game->type("vm"));
    allowProcessVm(true);
    LinuxGameAccess access(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
    GameOpening opening = access.open();
    ASSERT_EQ(opening.status, Status::Opened) << opening.reason;
    EXPECT_EQ(access.way(), LinuxGameAccess::Way::ProcessVm);
    EXPECT_EQ(glimmer::readChatLine(*opening.process), "vm");
    EXPECT_EQ(processesNamed("glimmerchat-hel"), 0) << "no helper is needed";
}

struct HelperFault {
    const char* mode;
    const char* reason; // what standard error is told
};

class HelperFaults : public WineHelperAccess, public ::testing::WithParamInterface<HelperFault> {};

TEST_P(HelperFaults, AreBoundedWriteNothingAndEndInNoHandleWithTheReason) {
    ASSERT_TRUE(game->type("kept"));
    LinuxGameAccess access(substitute(GetParam().mode));
    GameOpening opening;
    for (const auto end = Clock::now() + std::chrono::seconds(60); Clock::now() < end;) {
        const auto start = Clock::now();
        opening = access.open();
        if (opening.status == Status::Opened) {
            EXPECT_EQ(glimmer::readChatLine(*opening.process), "");
            glimmer::writeChatLineChanges(*opening.process, "kept", "k\xebpt");
        }
        // A request is waited for 200 ms at the most; a tick never waits much longer.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
        if (opening.status != Status::Opened)
            break;
        QThread::msleep(10);
    }
    ASSERT_EQ(opening.status, Status::NoHandle);
    EXPECT_NE(opening.reason.find(GetParam().reason), std::string::npos) << opening.reason;
    EXPECT_NE(opening.reason.find("Permission denied"), std::string::npos) << opening.reason;
    // Asked again, it says the same and starts no helper anew.
    EXPECT_EQ(access.open().status, Status::NoHandle);
    EXPECT_EQ(processesNamed("fake_helper"), 0) << "the helper given up is ended";
    EXPECT_EQ(game->line(), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    DiesHangsGarbageShort, HelperFaults,
    ::testing::Values(HelperFault{"die", "it ended"},
                      HelperFault{"hang", "it left a request unanswered for 2000 ms"},
                      HelperFault{"garbage", "it answered what was not asked"},
                      HelperFault{"short", "it left a request unanswered for 2000 ms"},
                      HelperFault{"nohello", "not a helper's hello"},
                      HelperFault{"silent", "did not say it had the game within 20 s"}),
    [](const auto& info) { return std::string(info.param.mode); });

// A helper slowed down (a busy machine) fails the request it answers late, drops that answer
// when it comes, and is asked again.
TEST_F(WineHelperAccess, AnAnswerThatComesLateIsDroppedAndTheHelperKept) {
    LinuxGameAccess access(substitute("slow"));
    bool failedFirst = false;
    std::string line;
    for (const auto end = Clock::now() + std::chrono::seconds(20);
         Clock::now() < end && line.empty();) {
        const auto start = Clock::now();
        GameOpening opening = access.open();
        ASSERT_EQ(opening.status, Status::Opened) << opening.reason;
        char byte = 0;
        if (opening.process->read(glimmer::ChatLineAddress, &byte, 1))
            line = glimmer::readChatLine(*opening.process);
        else
            failedFirst = true;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
        QThread::msleep(10);
    }
    EXPECT_TRUE(failedFirst);
    EXPECT_EQ(line, std::string(glimmer::ChatLineLength, 'x'));
}

TEST_F(WineHelperAccess, AnUnreadableEnvironmentOrAHelperThatCannotStartIsNoHandle) {
    struct Case {
        const char* refused;
        glimmer::HelperChoice helper;
        const char* reason;
    };
    const Case cases[] = {
        {"environ", {FAKE_HELPER_EXE, {}}, "cannot read the game's environment"},
        {"", {"/nowhere/glimmerchat-helper.exe", {}}, "is missing"},
        {"", {{}, {"/nowhere/program"}}, "could not be started"},
    };
    for (const Case& c : cases) {
        refuseAlso(c.refused);
        LinuxGameAccess access(c.helper);
        const GameOpening opening = access.open();
        EXPECT_EQ(opening.status, Status::NoHandle) << c.reason;
        EXPECT_NE(opening.reason.find(c.reason), std::string::npos) << opening.reason;
    }
}

TEST_F(WineHelperAccess, TwoWineserversOfTheGamesPrefixStartNoHelper) {
    // A second server of the same prefix, as one started under another TMPDIR is.
    const QString other = work->filePath(QStringLiteral("other-tmp"));
    QDir().mkpath(other);
    QProcessEnvironment env = wineEnvironment(game->prefix);
    env.insert(QStringLiteral("TMPDIR"), other);
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(QStringLiteral("wineserver"), {QStringLiteral("-p3")});
    ASSERT_TRUE(server.waitForFinished(30000));
    LinuxGameAccess access(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
    GameOpening opening;
    for (QDeadlineTimer wait(30000); !wait.hasExpired(); QThread::msleep(50)) {
        LinuxGameAccess fresh(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
        opening = fresh.open();
        if (opening.status == Status::NoHandle &&
            opening.reason.find("2 wineservers") != std::string::npos)
            break;
    }
    EXPECT_NE(opening.reason.find("2 wineservers serve the game's prefix"), std::string::npos)
        << opening.reason;
    EXPECT_EQ(processesNamed("glimmerchat-hel"), 0);
    QProcess end;
    end.setProcessEnvironment(env);
    end.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    end.waitForFinished(30000);
}

TEST_F(WineHelperAccess, AGameWhoseWineBuildIsGoneIsNoHandle) {
    game->stop();
    const QString wine = managerWine(work->filePath(QStringLiteral("manager")));
    ASSERT_TRUE(game->start(wine, wineEnvironment(game->prefix)));
    ASSERT_TRUE(QFile::remove(wine));
    LinuxGameAccess access(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
    const GameOpening opening = access.open();
    EXPECT_EQ(opening.status, Status::NoHandle);
    EXPECT_NE(opening.reason.find("is no longer there"), std::string::npos) << opening.reason;
    game->stop();
}

// A script that notes each run of it in marker, then runs Wine's loader: a Wine build of a
// sandbox that must never run outside it.
QString markingWine(const QString& path, const QString& marker, const QString& before = {}) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\necho run >>'%1'\nexec %2 /usr/lib/wine/wine \"$@\"\n")
                     .arg(marker, before)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

// A game in a Flatpak's sandbox, or in another mount namespace: its Wine build lies in folders
// the sandbox may write, and runs on the host never, so no helper is started.
TEST_F(WineHelperAccess, AGameInASandboxIsPassedOverAndItsWineNeverRuns) {
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"loader in the app's folders",
         "lies in the folders of the Flatpak org.example.Wine and runs only inside its sandbox"},
        {"FLATPAK_ID", "runs in the sandbox of the Flatpak org.example.Wine"},
        {"another mount namespace", "runs in another mount namespace than this tool"},
    };
    const QString home = work->filePath(QStringLiteral("home"));
    const QString marker = work->filePath(QStringLiteral("sandbox-wine-ran"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->stop();
        QFile::remove(marker);
        QProcessEnvironment env = wineEnvironment(game->prefix);
        env.insert(QStringLiteral("HOME"), home);
        if (c.name == cases[0].name) {
            // The game runs as the app's copy of Wine's loader; beside it, where the helper's
            // Wine is taken from, lies what marks each run.
            const QString wine =
                managerWine(home + QStringLiteral("/.var/app/org.example.Wine/data/wine"));
            ASSERT_TRUE(game->start(wine, env));
            ASSERT_TRUE(QFile::rename(wine, wine + QStringLiteral("-real")));
            ASSERT_FALSE(markingWine(wine, marker).isEmpty());
        } else if (c.name == cases[1].name) {
            env.insert(QStringLiteral("FLATPAK_ID"), QStringLiteral("org.example.Wine"));
            ASSERT_TRUE(game->start(QStringLiteral("/usr/lib/wine/wine"), env));
        } else {
            if (::geteuid() != 0 ||
                QProcess::execute(QStringLiteral("unshare"),
                                  {QStringLiteral("--mount"), QStringLiteral("true")}) != 0) {
                std::cout << "[  SKIPPED ] another mount namespace: unshare --mount needs root"
                          << std::endl;
                continue;
            }
            // The game itself started through unshare, with the same folders in view.
            const QString wine = markingWine(work->filePath(QStringLiteral("unshared-wine")),
                                             work->filePath(QStringLiteral("unshared-started")),
                                             QStringLiteral("unshare --mount"));
            ASSERT_TRUE(game->start(wine, env));
        }
        LinuxGameAccess access(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
        for (int tick = 0; tick < 3; ++tick) {
            const GameOpening opening = access.open();
            EXPECT_EQ(opening.status, Status::NoHandle);
            EXPECT_NE(opening.reason.find("the helper was passed over"), std::string::npos)
                << opening.reason;
            EXPECT_NE(opening.reason.find(c.reason), std::string::npos) << opening.reason;
            EXPECT_NE(opening.reason.find("Permission denied"), std::string::npos)
                << opening.reason;
        }
        EXPECT_EQ(processesNamed("glimmerchat-hel"), 0);
        EXPECT_FALSE(QFile::exists(marker)) << "the sandbox's Wine ran outside it";
    }
    game->stop();
}

TEST_F(WineHelperAccess, AGameThatEndsMidRequestsIsSoonNotFound) {
    LinuxGameAccess access(glimmer::HelperChoice{FAKE_HELPER_EXE, {}});
    ASSERT_EQ(openedThroughTheHelper(access).status, Status::Opened);
    game->kill();
    GameOpening opening;
    const auto end = Clock::now() + std::chrono::seconds(30);
    do {
        const auto start = Clock::now();
        opening = access.open();
        if (opening.status == Status::Opened) {
            glimmer::readChatLine(*opening.process);
            glimmer::writeChatLineChanges(*opening.process, "abc",
                                          "\xe4"
                                          "bc");
        }
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    } while (opening.status != Status::NotFound && Clock::now() < end);
    EXPECT_EQ(opening.status, Status::NotFound) << opening.reason;
    for (QDeadlineTimer wait(10000); !wait.hasExpired() && processesNamed("glimmerchat-hel") > 0;)
        QThread::msleep(20);
    EXPECT_EQ(processesNamed("glimmerchat-hel"), 0);
}

} // namespace
