#pragma once
// Reading other processes' /proc files, for both programs: the chat tool finding the game, the
// launcher finding a prefix's wineserver. Plain C++ with no Qt.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace proc {

// The first max bytes of a small /proc file, read in one go (which gives a consistent view)
// and without waiting on it; nothing when it cannot be opened or read. A relative path is taken
// from dirFd (AT_FDCWD for the working folder).
std::optional<std::string> readSmallFile(int dirFd, const char* path, std::size_t max);
std::optional<std::string> readSmallFile(const char* path, std::size_t max);

// A whole file of up to cap bytes, read in pieces (/proc/PID/environ, /proc/PID/status); nothing
// when it cannot be read or is longer.
std::optional<std::string> readFile(int dirFd, const char* path, std::size_t cap);

// Where a symbolic link leads (/proc/PID/exe, /proc/PID/cwd); empty when it cannot be read.
std::string readLink(int dirFd, const char* path);

// Each process that /proc lists, in its order (ascending ids), until visit returns false.
// procFd is /proc itself, name the process's entry in it.
void forEachProcess(const std::function<bool(pid_t pid, int procFd, const char* name)>& visit);

// The value of one variable in an environment as /proc/PID/environ holds it (each NAME=value
// ended by a zero byte); nothing when it is not set.
std::optional<std::string_view> environmentValue(std::string_view environment,
                                                 std::string_view name);

} // namespace proc
