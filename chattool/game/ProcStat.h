#pragma once
// The fields of /proc/PID/stat that tell which process a pid names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimmer {

struct ProcStat {
    std::string comm;            // the command name, as /proc/PID/comm has it
    char state = '?';            // R, S, D, Z, X, ...
    std::uint64_t startTime = 0; // clock ticks after boot; tells a reused pid apart
};

// Parses one /proc/PID/stat text. The name may hold blanks and parentheses, so it runs to the
// last ')'. Returns nothing for text that is not of that form.
std::optional<ProcStat> parseProcStat(std::string_view text);

// Whether a process name is the game's: Wine names its processes after the executable's file,
// and Windows file names ignore case, so "Jazz2.exe" and "JAZZ2.EXE" are the game as well.
bool isGameName(std::string_view comm);

} // namespace glimmer
