#pragma once
// Whether a game process that is not this test's own is running for this user: the chat
// tool's tests would take it for theirs. In a PID namespace of its own (tests/support/
// own-processes.sh) a test sees none; elsewhere it skips rather than meet another run's game.
#include <optional>
#include <string>

#ifndef _WIN32
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

inline std::optional<std::string> otherGameRunning() {
    DIR* proc = opendir("/proc");
    if (!proc) {
        return std::nullopt;
    }
    std::optional<std::string> why;
    const std::string me = std::to_string(getuid());
    while (const dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream status("/proc/" + pid + "/status");
        std::string line, name, state, uid;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) {
                name = line.substr(line.find_first_not_of(" \t", 5));
            } else if (line.rfind("State:", 0) == 0) {
                state = line.substr(line.find_first_not_of(" \t", 6), 1);
            } else if (line.rfind("Uid:", 0) == 0) {
                uid = line.substr(line.find_first_not_of(" \t", 4));
                uid = uid.substr(0, uid.find_first_of(" \t"));
            }
        }
        if (uid == me && state != "Z" && state != "X" && name.size() == 9) {
            std::string lower = name;
            for (char& c : lower) {
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            }
            if (lower == "jazz2.exe") {
                const char* shared = std::getenv("BGATE_SHARED_PROCESSES");
                why = "another game process of this user (pid " + pid +
                      ") is running, and this test cannot be kept apart from it: " +
                      (shared ? shared
                              : "not run in a PID namespace of its own (run it through ctest)");
                break;
            }
        }
    }
    closedir(proc);
    return why;
}
#else
inline std::optional<std::string> otherGameRunning() {
    return std::nullopt; // each run has its own Wine prefix and so its own windows
}
#endif

#define SKIP_IF_OTHER_GAME_RUNNING()                                                               \
    do {                                                                                           \
        if (const auto why = otherGameRunning()) {                                                 \
            GTEST_SKIP() << *why;                                                                  \
        }                                                                                          \
    } while (false)
