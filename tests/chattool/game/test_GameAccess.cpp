// The game access backend of this platform against the real fake game: Linux /proc, or the
// Win32 calls under Wine. The same cases run on both.
#include "chattool/support/FakeChatGame.h"
#include "chattool/support/OtherGames.h"
#include "game/ChatLine.h"
#include "game/GameAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include "chattool/support/NoPtraceCapability.h"
#include "chattool/support/ScopedLocale.h"
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using glimmer::GameOpening;
using Status = glimmer::GameOpening::Status;

namespace {

class GameAccessTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_IF_OTHER_GAME_RUNNING(); }

    GameOpening open() { return access->open(); }

    // Opens the game, which must work, and gives its process.
    std::unique_ptr<glimmer::GameProcess> opened() {
        GameOpening opening = open();
        EXPECT_EQ(opening.status, Status::Opened) << opening.reason;
        return std::move(opening.process);
    }

    // Opens the running game once, as a tick does, and reads its line too when reading.
    void openOnce(FakeChatGame& game, bool reading) {
        ASSERT_TRUE(game.running());
        game.put(0, std::string("seen\0", 5));
        auto process = opened();
        ASSERT_TRUE(process);
        if (reading) {
            ASSERT_EQ(glimmer::readChatLine(*process), "seen");
        }
    }

    std::unique_ptr<glimmer::GameAccess> access = glimmer::makeGameAccess();
};

int openHandles() {
#ifdef _WIN32
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
#else
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds)) {
            ++count;
        }
        closedir(fds);
    }
    return count;
#endif
}

TEST_F(GameAccessTest, NoGameRunningIsNotFound) {
    EXPECT_EQ(open().status, Status::NotFound);
}

struct ReadCase {
    const char* name;
    std::string memory; // put at the chat line before reading
    std::string line;   // what the read gives
};

TEST_F(GameAccessTest, ReadsTheLineUpToItsFirstZero) {
    const std::string full57(57, 'x');
    const ReadCase cases[] = {
        {"empty", std::string("\0hello", 6), ""},
        {"short", std::string("hello\0", 6), "hello"},
        {"stale bytes behind a zero", std::string("hi\0there from before", 20), "hi"},
        {"no zero among 57 bytes, the next byte is not read", full57 + "Z", full57},
        {"high bytes", std::string("\x8a\xe9\xff\x81\0", 5), "\x8a\xe9\xff\x81"},
    };
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.fill(0);
        game.put(0, c.memory);
        auto process = opened();
        ASSERT_TRUE(process);
        EXPECT_EQ(glimmer::readChatLine(*process), c.line);
    }
}

TEST_F(GameAccessTest, WritesExactlyTheBytesOfTheLineAndNothingAround) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    for (std::size_t n = 1; n <= 57; ++n) {
        SCOPED_TRACE(n);
        game.fill(0xEE);
        std::string line;
        for (std::size_t k = 0; k < n; ++k) {
            line.push_back(static_cast<char>('A' + k % 26));
        }
        {
            auto process = opened();
            ASSERT_TRUE(process);
            glimmer::writeChatLine(*process, line);
        }
        const std::string around = game.get(-1, 59);
        EXPECT_EQ(around.front(), '\xEE') << "the byte before the line was written";
        EXPECT_EQ(around.substr(1, n), line);
        EXPECT_EQ(around.substr(1 + n), std::string(58 - n, '\xEE'))
            << "bytes after the line were written";
    }
}

TEST_F(GameAccessTest, AnEmptyOrOverlongLineWritesNothing) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.fill(0xEE);
    auto process = opened();
    ASSERT_TRUE(process);
    glimmer::writeChatLine(*process, "");
    glimmer::writeChatLine(*process, std::string(58, 'x'));
    EXPECT_EQ(game.get(-1, 59), std::string(59, '\xEE'));
}

TEST_F(GameAccessTest, AGameThatEndedIsNotFoundAndANewOneIsFound) {
    auto first = std::make_unique<FakeChatGame>();
    ASSERT_TRUE(first->running());
    ASSERT_EQ(open().status, Status::Opened);
    first->kill();
    EXPECT_EQ(open().status, Status::NotFound);

    FakeChatGame second;
    ASSERT_TRUE(second.running());
    second.put(0, std::string("second\0", 7));
    auto process = opened();
    ASSERT_TRUE(process);
    EXPECT_EQ(glimmer::readChatLine(*process), "second");
}

TEST_F(GameAccessTest, EveryHandleIsClosed) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    delete opened().release(); // the first opening may set up lasting state
    const int before = openHandles();
    for (int i = 0; i < 50; ++i) {
        auto process = opened();
        ASSERT_TRUE(process);
        glimmer::readChatLine(*process);
        glimmer::writeChatLine(*process, "x");
    }
    EXPECT_EQ(openHandles(), before);
}

#ifdef _WIN32
// Under Wine each program has the code page of the locale it was started in, which the tool
// reads from the game itself; on Windows the code page is the system's, the tool's own (0).
TEST_F(GameAccessTest, TheGamesCodePageIsTheOneItWasStartedWith) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    auto process = opened();
    ASSERT_TRUE(process);
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    const unsigned started = static_cast<unsigned>(std::stoul(game.command("acp")));
    EXPECT_EQ(process->ansiCodePage(), wine ? started : 0u);
}
#endif

#ifndef _WIN32

// The descriptors kept on a game, its memory among them, go with the game.
TEST_F(GameAccessTest, AGameThatEndsGivesBackWhatWasKeptOnIt) {
    int afterFirst = -1;
    for (int i = 0; i < 4; ++i) {
        {
            FakeChatGame game;
            ASSERT_TRUE(game.running());
            auto process = opened();
            ASSERT_TRUE(process);
            glimmer::readChatLine(*process);
            process.reset();
            game.kill();
            EXPECT_EQ(open().status, Status::NotFound);
        }
        if (i == 0) {
            afterFirst = openHandles();
        } else {
            EXPECT_EQ(openHandles(), afterFirst) << "after game " << i + 1;
        }
    }
}

TEST_F(GameAccessTest, AGameThatEndedButIsNotReapedIsNotFound) {
    // Openings alone, and each opening read from as the read tick does.
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "read between openings" : "openings alone");
        access = glimmer::makeGameAccess();
        FakeChatGame game;
        ASSERT_NO_FATAL_FAILURE(openOnce(game, reading));
        game.kill(false); // a zombie still named jazz2.exe
        EXPECT_EQ(open().status, Status::NotFound);
    }
}

#ifndef _WIN32
// Wine names the process after the executable's file, whose letters may be in any case.
TEST_F(GameAccessTest, TheProcessNameCountsInAnyCaseOfItsLetters) {
    const struct {
        const char* name;
        Status status;
    } cases[] = {{"Jazz2.exe", Status::Opened},       {"JAZZ2.EXE", Status::Opened},
                 {"jazz2.exe", Status::Opened},       {"jazz2.ex", Status::NotFound},
                 {"jazz2.exe.bak", Status::NotFound}, {"Xjazz2.exe", Status::NotFound}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChatGame game({"--name", c.name});
        ASSERT_TRUE(game.running());
        GameOpening opening = open();
        EXPECT_EQ(opening.status, c.status) << opening.reason;
        if (opening.process) {
            game.put(0, std::string("seen\0", 5));
            EXPECT_EQ(glimmer::readChatLine(*opening.process), "seen");
        }
    }
}
#endif

TEST_F(GameAccessTest, AProcessThatIsNoLongerTheGameIsNotFound) {
    // Openings alone, and each opening read from as the read tick does.
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "read between openings" : "openings alone");
        access = glimmer::makeGameAccess();
        FakeChatGame game;
        ASSERT_NO_FATAL_FAILURE(openOnce(game, reading));
        // Same pid and start time, but now another program.
        ASSERT_EQ(game.command("exec"), "ok");
        // The exec happens in the game's own time, which a busy machine may make long.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            GameOpening opening = open();
            if (opening.status == Status::NotFound) {
                break;
            }
            if (reading && opening.process) {
                glimmer::readChatLine(*opening.process);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(open().status, Status::NotFound);
    }
}

TEST_F(GameAccessTest, AGameWhoseMemoryIsGuardedGivesNoHandleAndTheReason) {
    FakeChatGame game({"--undumpable"});
    ASSERT_TRUE(game.running());
    NoPtraceCapability likeAnyUser;
    const GameOpening opening = open();
    EXPECT_EQ(opening.status, Status::NoHandle);
    EXPECT_FALSE(opening.process);
    EXPECT_NE(opening.reason.find("/mem"), std::string::npos) << opening.reason;
    // For a lack of rights it tells each way tried: process_vm_readv, then the helper.
    EXPECT_NE(opening.reason.find("Permission denied"), std::string::npos) << opening.reason;
    EXPECT_NE(opening.reason.find("process_vm_readv"), std::string::npos) << opening.reason;
    EXPECT_NE(opening.reason.find("helper"), std::string::npos) << opening.reason;
}

// A game that starts itself anew in the same process (exec), under the same name, is read again:
// the memory kept open on the program before the exec answers no more, and is opened anew once.
TEST_F(GameAccessTest, AGameThatStartsItselfAgainUnderTheSameNameIsReadAgain) {
    FakeChatGame game;
    ASSERT_NO_FATAL_FAILURE(openOnce(game, true));
    // The new program says it is ready, as the game did at its start.
    ASSERT_EQ(game.command("reexec").rfind("ready ", 0), 0u);
    game.put(0, std::string("again\0", 6));
    GameOpening opening = open();
    ASSERT_EQ(opening.status, Status::Opened) << opening.reason;
    EXPECT_EQ(glimmer::readChatLine(*opening.process), "again");
    opening.process.reset();
    // And again after a second one: every time it stops answering, not only the first.
    ASSERT_EQ(game.command("reexec").rfind("ready ", 0), 0u);
    game.put(0, std::string("third\0", 6));
    opening = open();
    ASSERT_EQ(opening.status, Status::Opened) << opening.reason;
    EXPECT_EQ(glimmer::readChatLine(*opening.process), "third");
}

TEST_F(GameAccessTest, AGameWithoutTheChatLineReadsEmptyAndTakesNoWrite) {
    FakeChatGame game({"--no-chatline"});
    ASSERT_TRUE(game.running());
    auto process = opened();
    ASSERT_TRUE(process);
    EXPECT_EQ(glimmer::readChatLine(*process), "");
    glimmer::writeChatLine(*process, "hello"); // fails byte by byte, silently
}

// Wine gives the game the code page of the locale it was started in; the tool reads it from the
// game's environment. LC_ALL counts even where that locale is not installed, as it does for Wine.
TEST_F(GameAccessTest, TheGamesCodePageIsTheOneOfTheLocaleInItsEnvironment) {
    const struct {
        const char* lcAll;
        const char* lang;
        unsigned codePage;
    } cases[] = {
        {"pl_PL.UTF-8", "", 1250},
        {"el_GR.UTF-8", "de_DE.UTF-8", 1253},
        {"ja_JP.UTF-8", "", 932},
        {"", "C", 1252},
    };
    for (const auto& c : cases) {
        ScopedLocale locale(c.lcAll, c.lang);
        FakeChatGame game;
        ASSERT_TRUE(game.running());
        auto process = opened();
        ASSERT_TRUE(process);
        EXPECT_EQ(process->ansiCodePage(), c.codePage) << c.lcAll << " " << c.lang;
        game.stop();
    }
}

// A relative LOCPATH of the game is found from the game's working folder, which is not the
// tool's: the game is started in a folder of its own with its locale made in "locales" there.
TEST_F(GameAccessTest, TheGamesRelativeLocPathIsTakenFromItsWorkingFolder) {
    char folder[] = "/tmp/game-folder-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string locales = std::string(folder) + "/locales";
    ASSERT_EQ(::mkdir(locales.c_str(), 0700), 0);
    const std::string make =
        "localedef -i pl_PL -f UTF-8 '" + locales + "/pl_PL.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "localedef of pl_PL.UTF-8 failed";
    char own[4096];
    ASSERT_TRUE(::getcwd(own, sizeof own));
    const char* ownLocPath = std::getenv("LOCPATH");
    const std::string savedLocPath = ownLocPath ? ownLocPath : "";
    {
        ScopedLocale locale("", "pl_PL.UTF-8");
        ::setenv("LOCPATH", "locales", 1);
        ASSERT_EQ(::chdir(folder), 0);
        FakeChatGame game;
        ASSERT_EQ(::chdir(own), 0);
        ::unsetenv("LOCPATH");
        ASSERT_TRUE(game.running());
        auto process = opened();
        ASSERT_TRUE(process);
        EXPECT_EQ(process->ansiCodePage(), 1250u);
        game.stop();
    }
    if (ownLocPath)
        ::setenv("LOCPATH", savedLocPath.c_str(), 1);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

#endif

} // namespace
