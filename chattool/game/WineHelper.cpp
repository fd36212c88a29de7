/*
 * Spawns a child process with a pipe in each direction and trades framed requests and replies with
 * it. The object starts in Starting, moves to Ready once a valid hello has come, and from either
 * can drop to Failed, which it never leaves. Reads and writes both pass through exchange, which
 * sends one request and lets collect gather its answer. At most one request is outstanding: a late
 * one stays recorded, and its answer must be taken before another request is sent. Nothing here
 * locks, so calls on one object must not overlap.
 */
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

// Clamped at zero because poll takes a negative timeout as "wait forever". A part of a millisecond
// is cut off, so 0.9 ms left gives 0 and the poll only looks.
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
    // The mask is the calling thread's own, and a SIGPIPE from write goes to the thread that
    // wrote, so it stays pending here where it can be taken back.
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    // A SIGPIPE that was pending before belongs to someone else and must survive. The two cannot
    // be told apart afterwards, since a standard signal is pending only once however often it is
    // raised.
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
        // The pipe is full: wait for room, but only until the deadline. Giving up here may leave
        // part of the request sent, so the caller cannot simply try again on the same pipe.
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
    // This has to come before the old mask is restored, or the pending signal would be delivered
    // at that moment. The zero timeout makes it return at once when the failure was another one
    // and no signal came.
    if (!ok && !wasPending) {
        const timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// The count is above zero only with Some, so collect can test the count first and look at the
// status afterwards.
struct Got {
    enum Status { Some, Ended, Late, Error } status;
    std::size_t count;
};

// What the helper has sent, once something has come, waiting no later than the deadline. Waited
// for before the first read: an answer is seldom there already, and a read that finds nothing
// is a system call more on every request.
Got readSomeBefore(int fd, unsigned char* bytes, std::size_t size, Clock::time_point deadline) {
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        // A deadline already past still gives one poll with timeout 0, which finds bytes that are
        // waiting. That is how exchange looks for a late answer without blocking.
        const int polled = ::poll(&ready, 1, millisecondsLeft(deadline));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 0) {
            return {Got::Late, 0};
        }
        // Also reached when poll reports a hangup: read first hands out what is still in the pipe
        // and returns 0 only after that, so a last answer is not lost.
        const ssize_t got = ::read(fd, bytes, size);
        if (got > 0) {
            return {Got::Some, static_cast<std::size_t>(got)};
        }
        if (got == 0) {
            return {Got::Ended, 0};
        }
        if (errno == EINTR) {
            continue;
        }
        // EAGAIN goes back to the poll under the same deadline. For other errors errno is left as
        // read set it, because collect puts it into its message.
        if (errno != EAGAIN) {
            return {Got::Error, 0};
        }
    }
}

} // namespace

// Takes over the child and both descriptors, which end() later closes and reaps. The start bound
// runs from here, just after the spawn.
WineHelper::WineHelper(pid_t pid, int toHelper, int fromHelper)
    : m_pid(pid), m_to(toHelper), m_from(fromHelper), m_startDeadline(Clock::now() + kStartBound) {}

WineHelper::~WineHelper() {
    end(false);
}

std::unique_ptr<WineHelper> WineHelper::start(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& environment,
                                              std::string& error) {
    // Named from the child's side: it reads in[0] and writes out[1]. With O_CLOEXEC the child
    // keeps only the copies made as 0 and 1. If it inherited in[1] too, it would hold its own
    // input open and never see it close.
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
    // These pointers borrow the strings of argv and environment, which outlive the spawn call.
    // Both arrays need a closing null pointer.
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    for (const std::string& variable : environment) {
        env.push_back(const_cast<char*>(variable.c_str()));
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, so the empty case supplies
    // one in the same form. argv[0] is used as a path, without a search of PATH.
    const int spawned = argv.empty() ? ENOENT
                                     : ::posix_spawn(&pid, argv[0].c_str(), &files, &attributes,
                                                     args.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed in this process by now, so once the helper ends, reading gives
    // end of file and writing gives EPIPE.
    if (spawned != 0) {
        error = "cannot start " + (argv.empty() ? std::string("nothing") : argv[0]) + ": " +
                std::strerror(spawned);
        ::close(in[1]);
        ::close(out[0]);
        return nullptr;
    }
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    // Only the tool's ends were made nonblocking. The two ends of a pipe have separate status
    // flags, so the helper's own reads and writes still block.
    return std::unique_ptr<WineHelper>(new WineHelper(pid, in[1], out[0]));
}

WineHelper::State WineHelper::state() {
    // Once Ready, the child is not looked at here any more; a helper that has died since is
    // noticed by the next request.
    if (m_state != State::Starting) {
        return m_state;
    }
    // What has come of the hello so far; the rest on a later look.
    unsigned char buffer[kHelloSize + kMaxReason];
    // Asks for the rest of the header first, and then for the rest of the reason, whose length
    // stands at offset 8. With a whole header and 10 of 30 reason bytes, want is 20. That length
    // was checked against kMaxReason when the header became complete, so the buffer is large
    // enough.
    const std::size_t want = m_hello.size() < kHelloSize
                                 ? kHelloSize - m_hello.size()
                                 : kHelloSize + getU32(&m_hello[8]) - m_hello.size();
    const ssize_t got = want == 0 ? 0 : ::read(m_from, buffer, want);
    if (got > 0) {
        m_hello.insert(m_hello.end(), buffer, buffer + got);
    } else if (want > 0 && (got == 0 || (errno != EAGAIN && errno != EINTR))) {
        int status = 0;
        // The pipe can close a moment before the child can be reaped. Then this returns 0, the
        // general message is used, and fail() does the reaping.
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            // A reaped id may be given to another process, so end() must not signal it.
            m_pid = 0;
        }
        fail(ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127
                 ? "it could not be started"
                 : "it ended before it said it had the game");
        return m_state;
    }
    if (m_hello.size() >= kHelloSize) {
        // Checked as soon as the header is whole, before its length is used for anything.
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
    // Tested after the read, so a hello completed on this look still counts even past the bound.
    // No timer enforces the bound; it takes a call to notice it.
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
    // The request carries the address in 32 bits, so a higher one is refused rather than cut
    // short. These refusals leave the helper running, and a larger transfer has to be split by the
    // caller.
    if (state() != State::Ready || size > kMaxTransfer || address > UINT32_MAX) {
        return false;
    }
    // An answer that came late is taken first, and its bytes dropped; until it comes nothing
    // more is asked, and a helper that leaves it unanswered too long is given up.
    if (m_outstanding && !collect(Clock::now(), nullptr)) {
        // collect may itself have failed the helper, hence the check of the state. For example, a
        // request that timed out at 200 ms sets the late deadline to about 2200 ms; a call at 1000
        // ms just returns false, one at 2300 ms gives the helper up.
        if (m_state == State::Ready && Clock::now() > m_lateDeadline) {
            fail("it left a request unanswered for " + std::to_string(kLateBound.count()) + " ms");
        }
        return false;
    }
    // One bound covers both sending the request and waiting for its answer.
    const auto deadline = Clock::now() + kRequestBound;
    const std::uint32_t sequence = ++m_sequence;
    unsigned char request[kRequestSize + kMaxTransfer];
    // Clears the header only, so that bytes 5 to 7, which are not set below, go out as zero.
    std::memset(request, 0, kRequestSize);
    putU32(&request[0], sequence);
    request[4] = op;
    putU32(&request[8], static_cast<std::uint32_t>(address));
    putU32(&request[12], static_cast<std::uint32_t>(size));
    if (op == kWrite && size > 0) {
        std::memcpy(&request[kRequestSize], out, size);
    }
    // Fatal because the helper may have got half a request and would take the next one's first
    // bytes as its remainder.
    if (!writeAllBefore(m_to, request, kRequestSize + (op == kWrite ? size : 0), deadline)) {
        fail("it took no request");
        return false;
    }
    m_outstanding = Outstanding{sequence, op, static_cast<std::uint32_t>(size)};
    // True means that an answer came, not that the memory was reached. A refused access gives
    // false and leaves the helper Ready.
    if (collect(deadline, in)) {
        return m_answeredOk;
    }
    // Not within the bound: this request fails, and the answer is waited for no longer now.
    m_lateDeadline = Clock::now() + kLateBound;
    // A write that ends here may still be carried out by the helper afterwards; false does not
    // mean that the memory is unchanged.
    return false;
}

// Must be called only with a request outstanding. Bytes already received stay in m_in between
// calls, so an answer that arrives in pieces is put together over several of them.
bool WineHelper::collect(Clock::time_point deadline, void* in) {
    const Outstanding asked = *m_outstanding;
    while (true) {
        if (m_in.size() >= kReplySize) {
            const std::uint32_t count = getU32(&m_in[8]);
            const bool ok = m_in[5] == 1;
            // A success must name the full size asked for and a refusal zero, so there are no
            // partial reads. It also keeps count within the caller's buffer for the copy below.
            if (getU32(&m_in[0]) != asked.sequence || m_in[4] != asked.op || m_in[5] > 1 ||
                (ok && count != asked.size) || (!ok && count != 0)) {
                fail("it answered what was not asked");
                return false;
            }
            // A successful read of 64 bytes is the header plus 64; a successful write of 64 also
            // reports 64 but is the header alone.
            const std::size_t length = kReplySize + (ok && asked.op == kRead ? count : 0);
            if (m_in.size() >= length) {
                // With a single request outstanding, bytes beyond its answer cannot belong to
                // anything.
                if (m_in.size() > length) {
                    fail("it answered what was not asked");
                    return false;
                }
                // Copied only once the answer is whole, so a failed read leaves the caller's
                // buffer untouched. For a late answer in is null, since the buffer of that earlier
                // call may be gone.
                if (in && length > kReplySize) {
                    std::memcpy(in, &m_in[kReplySize], count);
                }
                m_answeredOk = ok;
                m_in.clear();
                m_outstanding.reset();
                return true;
            }
        }
        unsigned char buffer[kReplySize + kMaxTransfer];
        const Got got = readSomeBefore(m_from, buffer, sizeof buffer, deadline);
        if (got.count > 0) {
            m_in.insert(m_in.end(), buffer, buffer + got.count);
            continue;
        }
        // Late is the one outcome here that keeps the helper: the request stays outstanding.
        if (got.status == Got::Late) {
            return false;
        }
        fail(got.status == Got::Ended
                 ? "it ended"
                 : std::string("its answer could not be read: ") + std::strerror(errno));
        return false;
    }
}

void WineHelper::fail(std::string why) {
    m_failure = std::move(why);
    m_state = State::Failed;
    // Given up at once: a late answer is never read as the answer to another request.
    end(true);
}

// Can be called again without effect, as the destructor does after fail(): the descriptors are
// then -1 and the id is 0.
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
    // Allows up to 20 pauses of 5 ms, about 100 ms, for the helper to leave by itself; with now
    // set the loop is skipped.
    for (int i = 0; i < 20 && !now; ++i) {
        // Nonzero covers both a child reaped just now and an error such as no such child; in
        // neither case may the id be signalled.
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
