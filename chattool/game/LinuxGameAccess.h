#pragma once
// Linux, where the game runs under Wine: the game is the process of this user whose
// /proc/PID/comm is "jazz2.exe", and /proc/PID/mem opened read-write is its process handle.
#include "game/GameAccess.h"
#include "game/ProcStat.h"

#include <sys/types.h>

namespace glimmer {

class LinuxGameAccess : public GameAccess {
public:
    GameOpening open() override;

private:
    struct Found {
        pid_t pid = 0;
        std::uint64_t startTime = 0;
    };
    // Same pid, same start time, still named jazz2.exe and not ended.
    static bool isStillTheGame(const Found& found);
    std::optional<Found> scan() const;

    std::optional<Found> m_last;
};

} // namespace glimmer
