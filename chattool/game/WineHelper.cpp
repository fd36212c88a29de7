#include "game/WineHelper.h"

#include "game/HelperProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glimmer {

namespace {

using Clock = std::chrono::steady_clock;
using namespace helper;

int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Writes all of it before the deadline. A helper that has ended gives EPIPE, never a SIGPIPE that
// would end the tool: the signal is held back for the write and taken if it came.
bool writeAllBefore(int fd, const unsigned char* bytes, std::size_t size,
                    Clock::time_point deadline) {
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    bool ok = true;
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done > 0) {
            bytes += done;
            size -= static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            const int left = millisecondsLeft(deadline);
            if (left > 0 && ::poll(&ready, 1, left) > 0 && !(ready.revents & (POLLERR | POLLHUP))) {
                continue;
            }
        }
        ok = false;
        break;
    }
    if (!ok && !wasPending) {
        const timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

enum class Got { All, Ended, Late, Error };

Got readAllBefore(int fd, unsigned char* bytes, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got > 0) {
            bytes += got;
            size -= static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0) {
            return Got::Ended;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return Got::Error;
        }
        pollfd ready{fd, POLLIN, 0};
        const int left = millisecondsLeft(deadline);
        if (left == 0 || ::poll(&ready, 1, left) == 0) {
            return Got::Late;
        }
    }
    return Got::All;
}

} // namespace

WineHelper::WineHelper(pid_t pid, int toHelper, int fromHelper)
    : m_pid(pid), m_to(toHelper), m_from(fromHelper), m_startDeadline(Clock::now() + kStartBound) {}

WineHelper::~WineHelper() {
    end(false);
}

std::unique_ptr<WineHelper> WineHelper::start(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& environment,
                                              std::string& error) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // The helper starts with the signals as a new program has them, whatever the tool blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args, env;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    for (const std::string& variable : environment) {
        env.push_back(const_cast<char*>(variable.c_str()));
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = argv.empty() ? ENOENT
                                     : ::posix_spawn(&pid, argv[0].c_str(), &files, &attributes,
                                                     args.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        error = "cannot start " + (argv.empty() ? std::string("nothing") : argv[0]) + ": " +
                std::strerror(spawned);
        ::close(in[1]);
        ::close(out[0]);
        return nullptr;
    }
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    return std::unique_ptr<WineHelper>(new WineHelper(pid, in[1], out[0]));
}

WineHelper::State WineHelper::state() {
    if (m_state != State::Starting) {
        return m_state;
    }
    // What has come of the hello so far; the rest on a later look.
    unsigned char buffer[kHelloSize + kMaxReason];
    const std::size_t want = m_hello.size() < kHelloSize
                                 ? kHelloSize - m_hello.size()
                                 : kHelloSize + getU32(&m_hello[8]) - m_hello.size();
    const ssize_t got = want == 0 ? 0 : ::read(m_from, buffer, want);
    if (got > 0) {
        m_hello.insert(m_hello.end(), buffer, buffer + got);
    } else if (want > 0 && (got == 0 || (errno != EAGAIN && errno != EINTR))) {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_pid = 0;
        }
        fail(ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127
                 ? "it could not be started"
                 : "it ended before it said it had the game");
        return m_state;
    }
    if (m_hello.size() >= kHelloSize) {
        if (std::memcmp(m_hello.data(), kHelloMagic, 4) != 0 || getU32(&m_hello[8]) > kMaxReason ||
            getU32(&m_hello[4]) > NoHandle) {
            fail("it answered what is not a helper's hello");
            return m_state;
        }
        const std::size_t length = kHelloSize + getU32(&m_hello[8]);
        if (m_hello.size() == length) {
            const std::uint32_t status = getU32(&m_hello[4]);
            const std::string reason(m_hello.begin() + kHelloSize, m_hello.end());
            if (status == Opened) {
                m_state = State::Ready;
            } else {
                fail((status == NotFound ? "it did not find the game: "
                                         : "it could not open the game: ") +
                     reason);
            }
            return m_state;
        }
    }
    if (Clock::now() > m_startDeadline) {
        fail("it did not say it had the game within " + std::to_string(kStartBound.count() / 1000) +
             " s");
    }
    return m_state;
}

bool WineHelper::read(std::uintptr_t address, void* buffer, std::size_t size) {
    return exchange(kRead, address, nullptr, buffer, size);
}

bool WineHelper::write(std::uintptr_t address, const void* buffer, std::size_t size) {
    return exchange(kWrite, address, buffer, nullptr, size);
}

bool WineHelper::exchange(std::uint8_t op, std::uintptr_t address, const void* out, void* in,
                          std::size_t size) {
    if (state() != State::Ready || size > kMaxTransfer || address > UINT32_MAX) {
        return false;
    }
    const auto deadline = Clock::now() + kRequestBound;
    const std::uint32_t sequence = ++m_sequence;
    std::vector<unsigned char> request(kRequestSize + (op == kWrite ? size : 0));
    putU32(&request[0], sequence);
    request[4] = op;
    putU32(&request[8], static_cast<std::uint32_t>(address));
    putU32(&request[12], static_cast<std::uint32_t>(size));
    if (op == kWrite && size > 0) {
        std::memcpy(&request[kRequestSize], out, size);
    }
    if (!writeAllBefore(m_to, request.data(), request.size(), deadline)) {
        fail("it took no request");
        return false;
    }
    unsigned char reply[kReplySize];
    Got got = readAllBefore(m_from, reply, kReplySize, deadline);
    if (got == Got::All) {
        const std::uint32_t count = getU32(&reply[8]);
        const bool ok = reply[5] == 1;
        if (getU32(&reply[0]) != sequence || reply[4] != op || reply[5] > 1 ||
            (ok && count != size) || (!ok && count != 0)) {
            fail("it answered what was not asked");
            return false;
        }
        if (!ok) {
            return false; // the game's memory did not give it: as a failed read or write
        }
        if (op == kWrite || size == 0) {
            return true;
        }
        std::vector<unsigned char> bytes(size);
        got = readAllBefore(m_from, bytes.data(), size, deadline);
        if (got == Got::All) {
            std::memcpy(in, bytes.data(), size);
            return true;
        }
    }
    fail(got == Got::Late
             ? "it did not answer within " + std::to_string(kRequestBound.count()) + " ms"
         : got == Got::Ended
             ? "it ended"
             : std::string("its answer could not be read: ") + std::strerror(errno));
    return false;
}

void WineHelper::fail(std::string why) {
    m_failure = std::move(why);
    m_state = State::Failed;
    // Given up at once: a late answer is never read as the answer to another request.
    end(true);
}

void WineHelper::end(bool now) {
    // The helper ends once its input closes; one that does not is ended.
    if (m_to >= 0) {
        ::close(m_to);
        m_to = -1;
    }
    if (m_from >= 0) {
        ::close(m_from);
        m_from = -1;
    }
    if (m_pid <= 0) {
        return;
    }
    for (int i = 0; i < 20 && !now; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
            m_pid = 0;
            return;
        }
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

} // namespace glimmer
