#pragma once
// How the Linux tool starts its Windows helper for a game: with the game's own Wine build (the
// folder of the game's Wine loader), in the game's own environment (its prefix, its server's
// TMPDIR, its Esync and Fsync choice, Wine's paths, as /proc/PID/environ has them, which the
// kernel lets the user read where it refuses the game's memory).
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace glimmer {

struct HelperLaunch {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string wine;   // the Wine loader it runs with
    std::string prefix; // the game's prefix
};

// The helper program beside the running tool (its build folder, or its folder of the package).
std::string helperBesideTheTool();

// The helper's start for the game whose /proc folder is gameDirFd: program run with the game's
// Wine loader, or, where program is empty, substitute (a program of the tests) as it is, in the
// game's environment. Nothing, with the reason, where the environment cannot be read, no Wine
// loader can be told, or not exactly one wineserver of the user's serves the game's prefix here
// (the helper would join another one, or none).
std::optional<HelperLaunch> helperLaunchFor(int gameDirFd, pid_t pid, const std::string& program,
                                            const std::vector<std::string>& substitute,
                                            std::string& reason);

} // namespace glimmer
