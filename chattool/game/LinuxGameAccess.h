#pragma once
// Linux, where the game runs under Wine: the game is the process of this user whose
// /proc/PID/comm is "jazz2.exe" in any case of its letters, and /proc/PID/mem opened read-write is
// its process handle.
#include "game/GameAccess.h"
#include "game/ProcStat.h"

#include <sys/types.h>

namespace glimmer {

class LinuxGameAccess : public GameAccess {
public:
    LinuxGameAccess() = default;
    ~LinuxGameAccess() override;
    LinuxGameAccess(const LinuxGameAccess&) = delete;
    LinuxGameAccess& operator=(const LinuxGameAccess&) = delete;

    GameOpening open() override;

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
    };
    static bool isStillTheGame(const Found& found);
    static void forget(Found& found);
    static std::optional<Found> scan();

    std::optional<Found> m_last;
};

} // namespace glimmer
