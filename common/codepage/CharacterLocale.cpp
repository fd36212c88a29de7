#include "codepage/CharacterLocale.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace codepage {

namespace {

// The argument that makes a program of this library the child that answers, and nothing else.
constexpr const char* kAnswerMode = "--codepage-character-locale";
// How long the child's C library may take to load a locale, and the child in all, started.
constexpr unsigned kLoadSeconds = 2;
constexpr auto kAnswerTime = std::chrono::seconds(10);
// An answer is two names of at most a few hundred bytes.
constexpr std::size_t kMostAnswer = 4096;

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

// The child runs this before anything else of the program (before Qt, before main): the same
// binary serves as its own helper, and no program of this library needs an extra file for it.
// A locale file that blocks its open (a FIFO) ends the child by its alarm.
[[gnu::constructor]] void answerIfAsked(int argc, char** argv, char**) {
    if (argc != 2 || !argv || !argv[1] || std::strcmp(argv[1], kAnswerMode) != 0) {
        return;
    }
    ::alarm(kLoadSeconds);
    // As Wine does first thing: character handling from LC_ALL, LC_CTYPE or LANG.
    ::setlocale(LC_CTYPE, "");
    std::string answer = ::setlocale(LC_CTYPE, nullptr);
    answer += '\0';
    answer += ::nl_langinfo(CODESET);
    answer += '\0';
    writeAll(STDOUT_FILENO, answer);
    ::_exit(0);
}

bool isLocaleVariable(const char* entry) {
    return std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "LANG=", 5) == 0 ||
           std::strncmp(entry, "LOCPATH=", 8) == 0;
}

// This program's environment, which its own binary needs to start (its library path), with the
// locale variables of the program asked about in place of its own.
std::vector<std::string> childEnvironment(const LocaleVariables& locale) {
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!isLocaleVariable(*entry)) {
            env.emplace_back(*entry);
        }
    }
    const std::pair<const char*, const std::string*> set[] = {{"LC_ALL=", &locale.lcAll},
                                                              {"LC_CTYPE=", &locale.lcCtype},
                                                              {"LANG=", &locale.lang},
                                                              {"LOCPATH=", &locale.locPath}};
    for (const auto& [name, value] : set) {
        // A value with a zero in it cannot be passed; it is cut there, as a C string would be.
        if (!value->empty()) {
            env.emplace_back(name + std::string(value->c_str()));
        }
    }
    return env;
}

class SpawnSetup {
public:
    SpawnSetup() {
        m_ready = ::posix_spawn_file_actions_init(&m_actions) == 0;
        m_ready = ::posix_spawnattr_init(&m_attributes) == 0 && m_ready;
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard output into the pipe, nothing else open, signals as a fresh program has them.
    bool prepare(int answerFd, int workingDirectory) {
        if (!m_ready || ::posix_spawn_file_actions_adddup2(&m_actions, answerFd, 1) != 0 ||
            ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
            ::posix_spawn_file_actions_addopen(&m_actions, 2, "/dev/null", O_WRONLY, 0) != 0) {
            return false;
        }
        if (workingDirectory >= 0 &&
            ::posix_spawn_file_actions_addfchdir_np(&m_actions, workingDirectory) != 0) {
            return false;
        }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
        if (::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) != 0) {
            return false;
        }
#endif
        sigset_t none;
        sigset_t alarm;
        sigemptyset(&none);
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        return ::posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
               ::posix_spawnattr_setsigdefault(&m_attributes, &alarm) == 0 &&
               ::posix_spawnattr_setflags(&m_attributes,
                                          POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    const posix_spawn_file_actions_t* actions() const {
        return &m_actions;
    }
    const posix_spawnattr_t* attributes() const {
        return &m_attributes;
    }

private:
    bool m_ready = false;
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
};

// Reads the child's answer until it closes its end or the time is up; false when it is up.
bool readAnswer(int fd, std::string& answer) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return false;
        }
        if (ready < 0) {
            return true; // nothing more to read
        }
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.size() > kMostAnswer) {
            return true;
        }
    }
}

} // namespace

std::optional<CharacterLocale> parseCharacterLocale(std::string_view answer) {
    const std::size_t nameEnd = answer.find('\0');
    if (nameEnd == 0 || nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t codesetEnd = answer.find('\0', nameEnd + 1);
    if (codesetEnd == std::string_view::npos || codesetEnd + 1 != answer.size()) {
        return std::nullopt;
    }
    return CharacterLocale{std::string(answer.substr(0, nameEnd)),
                           std::string(answer.substr(nameEnd + 1, codesetEnd - nameEnd - 1))};
}

std::optional<CharacterLocale> characterLocaleOf(const LocaleVariables& locale) {
    int answerPipe[2];
    if (::pipe2(answerPipe, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    SpawnSetup setup;
    std::vector<std::string> env = childEnvironment(locale);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = "codepage-locale";
    std::string mode = kAnswerMode;
    char* argv[] = {program.data(), mode.data(), nullptr};
    pid_t child = -1;
    // posix_spawn, not fork: this program may have threads (Qt's), and a forked copy of it may
    // not even allocate. /proc/self/exe is this very binary, even when its file was replaced.
    const bool started = setup.prepare(answerPipe[1], locale.workingDirectory) &&
                         ::posix_spawn(&child, "/proc/self/exe", setup.actions(),
                                       setup.attributes(), argv, envp.data()) == 0;
    ::close(answerPipe[1]);
    if (!started) {
        ::close(answerPipe[0]);
        return std::nullopt;
    }
    std::string answer;
    const bool inTime = readAnswer(answerPipe[0], answer);
    ::close(answerPipe[0]);
    if (!inTime) {
        ::kill(child, SIGKILL);
    }
    // Always reaped: no child is left behind as a zombie.
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // A whole answer counts however the child was reaped (not at all where SIGCHLD is ignored).
    const std::optional<CharacterLocale> answered = parseCharacterLocale(answer);
    if (inTime && answered) {
        return answered;
    }
    if (!inTime || (reaped == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)) {
        // The C library did not come to a locale in time: the program's stays "C".
        return CharacterLocale{"C", ""};
    }
    return std::nullopt;
}

} // namespace codepage
