#pragma once
// The tool's side of its Windows helper (helper/GameHelper.cpp): a process started once for the
// game that the tool follows, asked over pipes to read and write the game's memory. Every
// request is answered within a bound or the helper is given up: one that dies, hangs, or answers
// what was not asked is ended and asked nothing more, so the tool never waits on it for long and
// never takes its bytes for the game's.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace glimmer {

class WineHelper {
public:
    // How long one request may take, and how long the helper may take to say that it has the
    // game: a Wine program's start takes a while, and the tool's ticks go on meanwhile.
    static constexpr std::chrono::milliseconds kRequestBound{200};
    static constexpr std::chrono::milliseconds kStartBound{20000};
    // A request's answer that comes later than its bound is dropped when it comes; a helper that
    // leaves one unanswered this long is given up. Meanwhile every request fails at once.
    static constexpr std::chrono::milliseconds kLateBound{2000};

    enum class State { Starting, Ready, Failed };

    // Starts argv[0] with these arguments and this environment; its standard input and output
    // are the pipes of the requests, its standard error goes nowhere. Nothing, with the reason in
    // error, when it cannot be started.
    static std::unique_ptr<WineHelper> start(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& environment,
                                             std::string& error);
    ~WineHelper();
    WineHelper(const WineHelper&) = delete;
    WineHelper& operator=(const WineHelper&) = delete;

    // Takes the helper's hello once it has come, without waiting for it.
    State state();
    // Why the helper was given up, for standard error.
    const std::string& failure() const { return m_failure; }
    pid_t pid() const { return m_pid; }

    // One request each; false when the game's memory could not be read or written there, or the
    // helper was given up.
    bool read(std::uintptr_t address, void* buffer, std::size_t size);
    bool write(std::uintptr_t address, const void* buffer, std::size_t size);

private:
    WineHelper(pid_t pid, int toHelper, int fromHelper);
    bool exchange(std::uint8_t op, std::uintptr_t address, const void* out, void* in,
                  std::size_t size);
    // Takes the answer to the outstanding request, its bytes into in (nothing where in is
    // null), waiting no later than deadline; false when it has not all come, or the helper was
    // given up.
    bool collect(std::chrono::steady_clock::time_point deadline, void* in);
    void fail(std::string why);
    void end(bool now);

    pid_t m_pid;
    int m_to;
    int m_from;
    State m_state = State::Starting;
    std::chrono::steady_clock::time_point m_startDeadline;
    std::vector<unsigned char> m_hello;
    std::uint32_t m_sequence = 0;
    struct Outstanding {
        std::uint32_t sequence;
        std::uint8_t op;
        std::uint32_t size;
    };
    std::optional<Outstanding> m_outstanding;
    std::vector<unsigned char> m_in; // what has come of its answer
    bool m_answeredOk = false;
    std::chrono::steady_clock::time_point m_lateDeadline;
    std::string m_failure;
};

} // namespace glimmer
