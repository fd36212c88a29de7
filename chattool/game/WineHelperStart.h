#pragma once
// How the Linux tool starts its Windows helper for a game: with the game's own Wine build (the
// folder of the game's Wine loader), in the game's own environment (its prefix, its server's
// TMPDIR, its Esync and Fsync choice, Wine's paths, as /proc/PID/environ has them, which the
// kernel lets the user read where it refuses the game's memory).
#include <optional>
#include <string>
#include <string_view>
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
// (the helper would join another one, or none). Nothing either, with sandboxed set, where the
// game runs in a sandbox (see sandboxOfGame).
std::optional<HelperLaunch> helperLaunchFor(int gameDirFd, pid_t pid, const std::string& program,
                                            const std::vector<std::string>& substitute,
                                            std::string& reason, bool& sandboxed);

// Why the game whose /proc folder is gameDirFd, with this environment and this Wine loader (or
// none), runs in a sandbox whose Wine build must not run outside it: a Flatpak app's (FLATPAK_ID,
// /.flatpak-info in its root, a loader in the app's folders ~/.var/app/<id>, which the sandbox
// may write), or another mount namespace than the tool's (or one that cannot be told). Empty
// where it does not.
std::string sandboxOfGame(int gameDirFd, pid_t pid, std::string_view environment,
                          const std::string& loader);

} // namespace glimmer
