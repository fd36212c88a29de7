/*
 * Wraps plain system calls so that a failed read comes back as an empty result. Both readers open
 * through one helper, retry a read that a signal interrupts, and close the descriptor before
 * judging the outcome. The walk over /proc lends its visitor the folder's descriptor and an entry
 * name, from which relative paths for the readers can be built.
 */
#include "proc/ProcFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace proc {

namespace {

int openForReading(int dirFd, const char* path) {
    // Non-blocking, so that a FIFO where a file was expected never holds the caller.
    return ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

ssize_t readRetrying(int fd, char* buffer, std::size_t size) {
    ssize_t got;
    do {
        got = ::read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

std::optional<std::string> readSmallFile(int dirFd, const char* path, std::size_t max) {
    const int fd = openForReading(dirFd, path);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes(max, '\0');
    // A longer file is cut at max, not refused.
    const ssize_t got = readRetrying(fd, bytes.data(), max);
    ::close(fd);
    if (got < 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

std::optional<std::string> readSmallFile(const char* path, std::size_t max) {
    return readSmallFile(AT_FDCWD, path, max);
}

std::optional<std::string> readFile(int dirFd, const char* path, std::size_t cap) {
    const int fd = openForReading(dirFd, path);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Exactly cap bytes still allow another read, so a file of that size reaches its end and is
    // accepted. With a cap of 5000, full reads give 4096, then 8192 bytes, and the text is
    // refused.
    while ((got = readRetrying(fd, buffer, sizeof buffer)) > 0 && text.size() <= cap) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (got < 0 || text.size() > cap) {
        return std::nullopt;
    }
    return text;
}

std::string readLink(int dirFd, const char* path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(dirFd, path, target, sizeof target);
    // readlinkat cuts a long target silently, so a full buffer counts as cut.
    return n > 0 && n < static_cast<ssize_t>(sizeof target)
               ? std::string(target, static_cast<std::size_t>(n))
               : std::string();
}

void forEachProcess(const std::function<bool(pid_t pid, int procFd, const char* name)>& visit) {
    DIR* folder = ::opendir("/proc");
    if (!folder) {
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (name[0] < '1' || name[0] > '9' ||
            std::strspn(name, "0123456789") != std::strlen(name)) {
            continue;
        }
        errno = 0;
        const long number = std::strtol(name, nullptr, 10);
        if (errno != 0 || number <= 0 || number > INT_MAX) {
            continue;
        }
        // The descriptor and the name are lent for this call only; a visitor that keeps the name
        // must copy it.
        if (!visit(static_cast<pid_t>(number), ::dirfd(folder), name)) {
            break;
        }
    }
    ::closedir(folder);
}

std::optional<std::string_view> environmentValue(std::string_view environment,
                                                 std::string_view name) {
    while (!environment.empty()) {
        const auto end = std::min(environment.find('\0'), environment.size());
        const std::string_view entry = environment.substr(0, end);
        // The '=' test keeps PATH from matching PATHEXT=x. The first match wins, and the result
        // points into the caller's bytes.
        if (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
            entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
        // The last entry may lack its zero, hence the clamp.
        environment.remove_prefix(std::min(end + 1, environment.size()));
    }
    return std::nullopt;
}

} // namespace proc
