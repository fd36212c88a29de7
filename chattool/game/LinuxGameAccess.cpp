#include "game/LinuxGameAccess.h"

#include "codepage/WineCodePage.h"
#include "game/ChatLine.h"
#include "game/WineHelperStart.h"
#include "proc/ProcFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace glimmer {

namespace {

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

// Whether the memory kept open on the game still answers, reading the chat line on the way: it
// reads nothing once the process image it was opened on has ended or has made itself another
// program, so the bytes come from the same live game, and the tick takes them from the opening.
bool memoryAnswers(int memFd, std::optional<std::string>& line) {
    char bytes[ChatLineLength];
    const ssize_t got = ::pread(memFd, bytes, sizeof bytes, static_cast<off_t>(ChatLineAddress));
    if (got <= 0) {
        return false;
    }
    line.emplace(bytes, static_cast<std::size_t>(got));
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The real user id of the process, from the "Uid:" line of its status.
std::optional<uid_t> ownerOf(int procFd, const char* name) {
    const auto text = proc::readFile(procFd, (std::string(name) + "/status").c_str(), 1u << 16);
    if (!text) {
        return std::nullopt;
    }
    const auto at = text->find("\nUid:");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const char* start = text->c_str() + at + 5;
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
    const auto environment = proc::readFile(dirFd, "environ", 4u << 20);
    if (!environment || environment->empty()) {
        return 0;
    }
    codepage::LocaleVariables locale = codepage::localeVariablesIn(*environment);
    // A relative LOCPATH of the game is taken from the game's working folder.
    locale.workingDirectory = ::openat(dirFd, "cwd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const unsigned codePage = codepage::wineAnsiCodePage(locale);
    closeFd(locale.workingDirectory);
    return codePage;
}

// The game's memory through the descriptor that the access keeps open while it is the game.
class ProcMemProcess : public GameProcess {
public:
    ProcMemProcess(int fd, unsigned codePage) : m_fd(fd), m_codePage(codePage) {}

    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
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
};

// The game's memory through process_vm_readv and process_vm_writev, where the kernel refuses
// /proc/PID/mem but not these.
class ProcessVmProcess : public GameProcess {
public:
    ProcessVmProcess(pid_t pid, unsigned codePage) : m_pid(pid), m_codePage(codePage) {}

    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
        const iovec local{buffer, size};
        const iovec remote{reinterpret_cast<void*>(address), size};
        return ::process_vm_readv(m_pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
    }
    bool write(std::uintptr_t address, const void* buffer, std::size_t size) override {
        const iovec local{const_cast<void*>(buffer), size};
        const iovec remote{reinterpret_cast<void*>(address), size};
        return ::process_vm_writev(m_pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
    }
    unsigned ansiCodePage() const override { return m_codePage; }

private:
    pid_t m_pid;
    unsigned m_codePage;
};

// The game's memory through the helper in the game's Wine; nothing is read while it starts.
class HelperProcess : public GameProcess {
public:
    HelperProcess(WineHelper& helper, unsigned codePage) : m_helper(helper), m_codePage(codePage) {}

    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
        return m_helper.read(address, buffer, size);
    }
    bool write(std::uintptr_t address, const void* buffer, std::size_t size) override {
        return m_helper.write(address, buffer, size);
    }
    unsigned ansiCodePage() const override { return m_codePage; }

private:
    WineHelper& m_helper;
    unsigned m_codePage;
};

bool isRefusal(int error) {
    return error == EACCES || error == EPERM;
}

// Whether the kernel lets this process read the game's memory with process_vm_readv.
bool processVmPermitted(pid_t pid) {
    char byte = 0;
    const iovec local{&byte, 1};
    const iovec remote{reinterpret_cast<void*>(ChatLineAddress), 1};
    return ::process_vm_readv(pid, &local, 1, &remote, 1, 0) == 1 || !isRefusal(errno);
}

std::string refusalReason(pid_t pid, int error) {
    std::string reason = "cannot open /proc/" + std::to_string(pid) +
                         "/mem of the game for reading and writing: " + std::strerror(error);
    if (!isRefusal(error)) {
        return reason;
    }
    const auto scope = proc::readSmallFile("/proc/sys/kernel/yama/ptrace_scope", 16);
    if (scope && !scope->empty() && (*scope)[0] != '0') {
        reason += " (kernel.yama.ptrace_scope is " + std::string(1, (*scope)[0]) +
                  ", which keeps other programs out of the game's memory)";
    }
    return reason + ", nor may process_vm_readv read it";
}

} // namespace

HelperChoice HelperChoice::besideTheTool() {
    return HelperChoice{helperBesideTheTool(), {}};
}

LinuxGameAccess::LinuxGameAccess(HelperChoice helper) : m_helper(std::move(helper)) {}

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
    found.helper.reset();
    closeFd(found.memFd);
    closeFd(found.statFd);
    closeFd(found.pidFd);
    closeFd(found.dirFd);
    closeFd(found.commFd);
}

std::optional<LinuxGameAccess::Found> LinuxGameAccess::scan() {
    const uid_t me = ::getuid();
    std::optional<Found> found;
    // /proc lists processes in ascending order; the first one found is taken.
    proc::forEachProcess([&](pid_t pid, int procFd, const char* name) {
        const int statFd = openStat(pid);
        if (statFd < 0) {
            return true;
        }
        const auto stat = statFrom(statFd);
        const auto owner = stat && isLiveGame(*stat) ? ownerOf(procFd, name) : std::nullopt;
        if (!owner || *owner != me) {
            ::close(statFd);
            return true;
        }
        Found game;
        game.pid = pid;
        game.startTime = stat->startTime;
        game.statFd = statFd;
        game.pidFd = openPidFd(pid);
        game.dirFd = ::openat(procFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (game.dirFd >= 0) {
            game.commFd = ::openat(game.dirFd, "comm", O_RDONLY | O_CLOEXEC);
        }
        // Still the same process after the descriptors were taken, so they all belong to it.
        const auto again = statFrom(statFd);
        if (game.dirFd < 0 || !again || again->startTime != stat->startTime) {
            forget(game);
            return true;
        }
        game.codePage = codePageOf(game.dirFd);
        if (game.pidFd >= 0 && game.commFd >= 0) {
            closeFd(game.statFd);
        } else {
            closeFd(game.pidFd);
        }
        found = std::move(game);
        return false;
    });
    return found;
}

void LinuxGameAccess::tell(const std::string& way) {
    if (way != m_told) {
        std::cerr << "glimmerchat: " << way << std::endl;
        m_told = way;
    }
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
        std::optional<std::string> seen;
        const bool answers = candidate->memFd >= 0 && memoryAnswers(candidate->memFd, seen);
        int error = 0;
        if (!answers && candidate->memFd >= 0 && !candidate->reopened) {
            // After the process started itself anew (exec), the new program's memory is another
            // one: opened again, once, and the code page of its environment judged again.
            closeFd(candidate->memFd);
            candidate->reopened = true;
            candidate->codePage = codePageOf(candidate->dirFd);
        }
        bool answersNow = answers;
        // Tried again on every tick while no other way reaches the game: the kernel may let the
        // tool in later. Not while another way does, which would cost each tick an open.
        if (candidate->memFd < 0 && candidate->way != Way::ProcessVm &&
            !(candidate->way == Way::Helper && candidate->helper)) {
            candidate->memFd = ::openat(candidate->dirFd, "mem", O_RDWR | O_CLOEXEC);
            error = errno;
            answersNow = candidate->memFd >= 0 && memoryAnswers(candidate->memFd, seen);
        }
        // Checked after the open: a handle opened on a reused pid fails this check. A game
        // that is ending has given up its memory before /proc shows it gone (the open then
        // fails with ESRCH): that is a game no longer there, not one that refuses a handle.
        if (!answers && (!isStillTheGame(*candidate) ||
                         (candidate->memFd < 0 && (error == ESRCH || error == ENOENT)))) {
            forget(*candidate);
            continue;
        }
        candidate->reopened = candidate->reopened && !answersNow;
        m_last.swap(candidate);
        Found& game = *m_last;
        if (game.memFd >= 0) {
            if (game.way != Way::Memory) {
                game.way = Way::Memory;
                tell("reaching the game (process " + std::to_string(game.pid) + ") through /proc/" +
                     std::to_string(game.pid) + "/mem");
            }
            opening.status = GameOpening::Status::Opened;
            opening.process = std::make_unique<ProcMemProcess>(game.memFd, game.codePage);
            opening.chatLine = std::move(seen);
            return opening;
        }
        if (game.way == Way::None && !isRefusal(error)) {
            opening.status = GameOpening::Status::NoHandle;
            opening.reason = refusalReason(game.pid, error);
            return opening;
        }
        if (game.way == Way::None) {
            game.refusal = refusalReason(game.pid, error);
        }
        return openRefused(game);
    }
    opening.status = GameOpening::Status::NotFound;
    return opening;
}

// The kernel keeps the tool out of /proc/PID/mem: the other ways, once each for the game.
GameOpening LinuxGameAccess::openRefused(Found& game) {
    GameOpening opening;
    if (game.way == Way::None && processVmPermitted(game.pid)) {
        game.way = Way::ProcessVm;
        tell("reaching the game (process " + std::to_string(game.pid) +
             ") through process_vm_readv and process_vm_writev: " + game.refusal);
    }
    if (game.way == Way::ProcessVm) {
        opening.status = GameOpening::Status::Opened;
        opening.process = std::make_unique<ProcessVmProcess>(game.pid, game.codePage);
        return opening;
    }
    if (game.way == Way::None) {
        game.way = Way::Helper;
        startHelper(game);
    }
    if (game.helper && game.helper->state() == WineHelper::State::Failed) {
        game.helperFailure =
            "the helper " + game.helperWay + " was given up: " + game.helper->failure();
        game.helper.reset();
    }
    if (!game.helper) {
        opening.status = GameOpening::Status::NoHandle;
        opening.reason = game.refusal + "; and " + game.helperFailure;
        return opening;
    }
    if (game.helper->state() == WineHelper::State::Ready) {
        tell("reaching the game (process " + std::to_string(game.pid) + ") through the helper " +
             game.helperWay + ", since the kernel refuses this tool: " + game.refusal);
    }
    opening.status = GameOpening::Status::Opened;
    opening.process = std::make_unique<HelperProcess>(*game.helper, game.codePage);
    return opening;
}

void LinuxGameAccess::startHelper(Found& game) {
    if (m_helper.windowsProgram.empty() && m_helper.substitute.empty()) {
        game.helperFailure = "no helper program to start";
        return;
    }
    if (!m_helper.windowsProgram.empty() && ::access(m_helper.windowsProgram.c_str(), R_OK) != 0) {
        game.helperFailure =
            "the helper " + m_helper.windowsProgram + " is missing: " + std::strerror(errno);
        return;
    }
    std::string reason;
    bool sandboxed = false;
    const auto launch = helperLaunchFor(game.dirFd, game.pid, m_helper.windowsProgram,
                                        m_helper.substitute, reason, sandboxed);
    if (!launch && sandboxed) {
        game.helperFailure = "the helper was passed over: " + reason;
        tell("passed over the helper for the game (process " + std::to_string(game.pid) +
             "): " + reason);
        return;
    }
    if (!launch) {
        game.helperFailure = "no helper could be started in the game's Wine: " + reason;
        return;
    }
    game.helperWay =
        (launch->argv.empty() ? std::string() : launch->argv.back()) +
        (launch->wine.empty() ? std::string() : " in the game's Wine " + launch->wine) +
        ", prefix " + launch->prefix;
    game.helper = WineHelper::start(launch->argv, launch->environment, reason);
    if (!game.helper) {
        game.helperFailure = "the helper " + game.helperWay + " could not be started: " + reason;
    }
}

std::unique_ptr<GameAccess> makeGameAccess() {
    return std::make_unique<LinuxGameAccess>();
}

} // namespace glimmer
