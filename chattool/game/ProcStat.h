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

} // namespace glimmer
