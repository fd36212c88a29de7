// /proc/PID/stat text as a process with any name makes it: the parser must never misread it.
#include "game/ProcStat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto stat = glimmer::parseProcStat(text)) {
        // The name lies between the first "(" and the last ")".
        if (stat->comm.size() + 2 > size) {
            __builtin_trap();
        }
    }
    return 0;
}
