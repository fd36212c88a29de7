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
    // The process found last time. Its /proc/PID/stat stays open: reading it again is the
    // cheap check that it is still the game, and it fails once that process is gone, even
    // when its pid has been given to another.
    struct Found {
        pid_t pid = 0;
        std::uint64_t startTime = 0;
        int statFd = -1;
        std::string memPath; // made once, not on every tick
    };
    static bool isStillTheGame(const Found& found);
    static void forget(Found& found);
    static std::optional<Found> scan();

    std::optional<Found> m_last;
};

} // namespace glimmer
