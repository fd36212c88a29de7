#pragma once
// Linux, where the game runs under Wine: the game is the process of this user whose
// /proc/PID/comm is "jazz2.exe" in any case of its letters, and /proc/PID/mem opened read-write is
// its process handle. Where the kernel refuses that (Yama's ptrace_scope), the memory is reached
// with process_vm_readv and process_vm_writev, and where those are refused too, through a small
// Windows helper started in the game's own Wine, whose server reaches the game's memory.
#include "game/GameAccess.h"
#include "game/ProcStat.h"
#include "game/WineHelper.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace glimmer {

// Which helper the access starts: by default the Windows one beside the tool, run with the
// game's Wine; the tests may name a program of their own, started as it is.
struct HelperChoice {
    std::string windowsProgram;
    std::vector<std::string> substitute;
    static HelperChoice besideTheTool();
};

class LinuxGameAccess : public GameAccess {
public:
    explicit LinuxGameAccess(HelperChoice helper = HelperChoice::besideTheTool());
    ~LinuxGameAccess() override;
    LinuxGameAccess(const LinuxGameAccess&) = delete;
    LinuxGameAccess& operator=(const LinuxGameAccess&) = delete;

    GameOpening open() override;

    // How the followed game is reached, once it has been: for standard error and the tests.
    enum class Way { None, Memory, ProcessVm, Helper };
    Way way() const { return m_last ? m_last->way : Way::None; }

private:
    // The process found last time, with descriptors kept on it: a pidfd, which tells once the
    // process has ended and never names another, its /proc directory, its comm to check its
    // name, and its memory, opened once the game is found and kept while it is the same live
    // game. Where the kernel has no pidfd, its /proc/PID/stat is read again instead, which
    // fails once that process is gone, even when its pid has been given to another.
    struct Found {
        pid_t pid = 0;
        std::uint64_t startTime = 0;
        int statFd = -1;
        int pidFd = -1;
        int dirFd = -1;
        int commFd = -1;
        int memFd = -1;
        // Wine gives the game its code page from the locale of its environment.
        unsigned codePage = 0;
        Way way = Way::None;
        // Whether the memory was opened again since it last answered: memory that stops
        // answering while the game lives may be that of the program the process was before it
        // started itself anew, and is opened again once, not on every tick.
        bool reopened = false;
        std::string refusal; // why the kernel refused the memory, for standard error
        std::unique_ptr<WineHelper> helper;
        std::string helperFailure; // why the helper could not be had, once it could not
        std::string helperWay;     // what standard error says of it
    };
    static bool isStillTheGame(const Found& found);
    static void forget(Found& found);
    static std::optional<Found> scan();
    GameOpening openRefused(Found& found);
    void startHelper(Found& found);
    void tell(const std::string& way);

    HelperChoice m_helper;
    std::optional<Found> m_last;
    std::string m_told;
};

} // namespace glimmer
