#include "game/LinuxGameAccess.h"

#include "codepage/WineCodePage.h"
#include "game/ChatLine.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace glimmer {

namespace {

// Reads a small /proc file whole; /proc files are read in one go to get a consistent view.
bool readSmallFile(const char* path, std::string& out) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) {
        return false;
    }
    out.assign(buffer, static_cast<std::size_t>(got));
    return true;
}

// Reads /proc/PID/stat through a descriptor kept open on it.
std::optional<ProcStat> statFrom(int statFd) {
    char buffer[2048];
    const ssize_t got = ::pread(statFd, buffer, sizeof buffer, 0);
    if (got <= 0) {
        return std::nullopt;
    }
    return parseProcStat(std::string_view(buffer, static_cast<std::size_t>(got)));
}

int openStat(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

// A live game process: the right name, and not a zombie that has already ended.
bool isLiveGame(const ProcStat& stat) {
    return isGameName(stat.comm) && stat.state != 'Z' && stat.state != 'X';
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Whether the process behind a pidfd has ended (it may linger as a zombie).
bool hasEnded(int pidFd) {
    pollfd ended{pidFd, POLLIN, 0};
    return ::poll(&ended, 1, 0) != 0;
}

// The name in a kept /proc/PID/comm, or nothing once it cannot be read.
bool commIsTheGame(int commFd) {
    char buffer[64];
    const ssize_t got = ::pread(commFd, buffer, sizeof buffer, 0);
    if (got <= 0) {
        return false;
    }
    std::string_view comm(buffer, static_cast<std::size_t>(got));
    if (comm.back() == '\n') {
        comm.remove_suffix(1);
    }
    return isGameName(comm);
}

// Whether the memory kept open on the game still answers. It reads nothing once the process
// image it was opened on has ended or has made itself another program, so a byte read through
// it comes from the same live game.
// The chat line as the look at the game's memory found it, an instant before the tick reads it.
struct LineAhead {
    std::array<char, ChatLineLength> bytes{};
    std::size_t size = 0;
};

// Whether the kept memory still answers, reading the chat line on the way: the tick's own read
// of it then takes these bytes rather than asking the game's memory a second time.
bool memoryAnswers(int memFd, LineAhead& ahead) {
    const ssize_t got =
        ::pread(memFd, ahead.bytes.data(), ahead.bytes.size(), static_cast<off_t>(ChatLineAddress));
    ahead.size = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got > 0;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The real user id of the process, from the "Uid:" line of its status.
std::optional<uid_t> ownerOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const auto at = text.find("\nUid:");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const char* start = text.c_str() + at + 5;
    char* end = nullptr;
    errno = 0;
    const unsigned long uid = std::strtoul(start, &end, 10);
    if (end == start || errno != 0) {
        return std::nullopt;
    }
    return static_cast<uid_t>(uid);
}

// The code page Wine gave the game, from the locale variables of its environment; 0 (the
// tool's own) when the environment cannot be read.
unsigned codePageOf(int dirFd) {
    const int fd = ::openat(dirFd, "environ", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::string environment;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        environment.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (got < 0 || environment.empty()) {
        return 0;
    }
    codepage::LocaleVariables locale = codepage::localeVariablesIn(environment);
    // A relative LOCPATH of the game is taken from the game's working folder.
    locale.workingDirectory = ::openat(dirFd, "cwd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const unsigned codePage = codepage::wineAnsiCodePage(locale);
    closeFd(locale.workingDirectory);
    return codePage;
}

// The game's memory through the descriptor that the access keeps open while it is the game.
class ProcMemProcess : public GameProcess {
public:
    ProcMemProcess(int fd, unsigned codePage, const LineAhead& ahead)
        : m_fd(fd), m_codePage(codePage), m_ahead(ahead) {}
    ProcMemProcess(const ProcMemProcess&) = delete;
    ProcMemProcess& operator=(const ProcMemProcess&) = delete;

    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
        // Only the first read of the line: any later one, such as the look again just before a
        // write, asks the game.
        if (address == ChatLineAddress && size <= m_ahead.size) {
            std::memcpy(buffer, m_ahead.bytes.data(), size);
            m_ahead.size = 0;
            return true;
        }
        m_ahead.size = 0;
        return ::pread(m_fd, buffer, size, static_cast<off_t>(address)) ==
               static_cast<ssize_t>(size);
    }
    bool write(std::uintptr_t address, const void* buffer, std::size_t size) override {
        return ::pwrite(m_fd, buffer, size, static_cast<off_t>(address)) ==
               static_cast<ssize_t>(size);
    }
    unsigned ansiCodePage() const override { return m_codePage; }

private:
    int m_fd;
    unsigned m_codePage;
    LineAhead m_ahead;
};

std::string openFailureReason(pid_t pid, int error) {
    std::string reason = "cannot open /proc/" + std::to_string(pid) +
                         "/mem of the game for reading and writing: " + std::strerror(error);
    if (error != EPERM && error != EACCES) {
        return reason;
    }
    std::string scope;
    if (readSmallFile("/proc/sys/kernel/yama/ptrace_scope", scope) && !scope.empty() &&
        scope[0] != '0') {
        reason += " (kernel.yama.ptrace_scope is " + std::string(1, scope[0]) +
                  ", which keeps other programs out of the game's memory)";
    }
    // Wine lets its own server reach the game's memory, so the Windows tool needs no right
    // that this one lacks.
    reason += ". The way that needs no change to the system: start the Windows chat tool, "
              "glimmerchat.exe from the Windows zip, with Wine in the game's prefix, as in "
              "WINEPREFIX=/path/to/the/prefix wine glimmerchat.exe (see the README)";
    return reason;
}

} // namespace

LinuxGameAccess::~LinuxGameAccess() {
    if (m_last) {
        forget(*m_last);
    }
}

bool LinuxGameAccess::isStillTheGame(const Found& found) {
    if (found.pidFd >= 0) {
        return !hasEnded(found.pidFd) && commIsTheGame(found.commFd);
    }
    const auto stat = statFrom(found.statFd);
    return stat && isLiveGame(*stat) && stat->startTime == found.startTime;
}

void LinuxGameAccess::forget(Found& found) {
    closeFd(found.memFd);
    closeFd(found.statFd);
    closeFd(found.pidFd);
    closeFd(found.dirFd);
    closeFd(found.commFd);
}

std::optional<LinuxGameAccess::Found> LinuxGameAccess::scan() {
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return std::nullopt;
    }
    const uid_t me = ::getuid();
    std::optional<Found> found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (number <= 0 || *end != '\0') {
            continue;
        }
        const auto pid = static_cast<pid_t>(number);
        const int statFd = openStat(pid);
        if (statFd < 0) {
            continue;
        }
        const auto stat = statFrom(statFd);
        const auto owner = stat && isLiveGame(*stat) ? ownerOf(pid) : std::nullopt;
        if (!owner || *owner != me) {
            ::close(statFd);
            continue;
        }
        // /proc lists processes in ascending order; the first one found is taken.
        Found game{pid, stat->startTime, statFd, openPidFd(pid), -1, -1};
        game.dirFd = ::openat(::dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (game.dirFd >= 0) {
            game.commFd = ::openat(game.dirFd, "comm", O_RDONLY | O_CLOEXEC);
        }
        // Still the same process after the descriptors were taken, so they all belong to it.
        const auto again = statFrom(statFd);
        if (game.dirFd < 0 || !again || again->startTime != stat->startTime) {
            forget(game);
            continue;
        }
        game.codePage = codePageOf(game.dirFd);
        if (game.pidFd >= 0 && game.commFd >= 0) {
            closeFd(game.statFd);
        } else {
            closeFd(game.pidFd);
        }
        found = game;
        break;
    }
    ::closedir(proc);
    return found;
}

GameOpening LinuxGameAccess::open() {
    GameOpening opening;
    // The process found last time is tried first; only when it is no longer the game is /proc
    // scanned again.
    for (const bool remembered : {true, false}) {
        std::optional<Found> candidate;
        candidate.swap(m_last);
        if (!remembered) {
            if (candidate) {
                forget(*candidate);
            }
            candidate = scan();
        }
        if (!candidate) {
            continue;
        }
        // The memory is opened once per game, not on every tick: an open and a close cost a
        // tick more than all the rest of it. While it answers, the end and the name of the game
        // need no look, which would cost a tick as much again.
        LineAhead ahead;
        const bool answers = candidate->memFd >= 0 && memoryAnswers(candidate->memFd, ahead);
        int error = 0;
        if (candidate->memFd < 0) {
            candidate->memFd = ::openat(candidate->dirFd, "mem", O_RDWR | O_CLOEXEC);
            error = errno;
        }
        // Checked after the open: a handle opened on a reused pid fails this check. A game
        // that is ending has given up its memory before /proc shows it gone (the open then
        // fails with ESRCH): that is a game no longer there, not one that refuses a handle.
        if (!answers && (!isStillTheGame(*candidate) ||
                         (candidate->memFd < 0 && (error == ESRCH || error == ENOENT)))) {
            forget(*candidate);
            continue;
        }
        m_last.swap(candidate);
        if (m_last->memFd < 0) {
            opening.status = GameOpening::Status::NoHandle;
            opening.reason = openFailureReason(m_last->pid, error);
            return opening;
        }
        opening.status = GameOpening::Status::Opened;
        opening.process = std::make_unique<ProcMemProcess>(m_last->memFd, m_last->codePage, ahead);
        return opening;
    }
    opening.status = GameOpening::Status::NotFound;
    return opening;
}

std::unique_ptr<GameAccess> makeGameAccess() {
    return std::make_unique<LinuxGameAccess>();
}

} // namespace glimmer
