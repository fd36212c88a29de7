/*
 * Runs the fake game as a child process and talks to it over two pipes, one line out and one line
 * back for each command. The constructor waits for the child's "ready" line before it reports the
 * game as running. put, get and fill turn bytes into hex so that any value fits into a line of
 * text, and throw when the game refuses. The Windows and POSIX halves differ in how they start,
 * read from and end the child.
 */
#include "chattool/support/FakeChatGame.h"

#include <cstdio>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Taken as unsigned, a byte such as 0xC1 gives the indexes 12 and 1; a negative char would
    // index outside the digits.
    for (const unsigned char b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::string fromHex(const std::string& hex) {
    std::string bytes;
    // Works in pairs, so a single digit left at the end is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

} // namespace

void FakeChatGame::put(long offset, std::string_view bytes) {
    // The offset goes as decimal and the bytes as hex: put(3, "Hi") sends "put 3 4869".
    if (command("put " + std::to_string(offset) + " " + toHex(bytes)) != "ok") {
        throw std::runtime_error("fake game refused put");
    }
}

std::string FakeChatGame::get(long offset, long count) {
    const std::string answer =
        command("get " + std::to_string(offset) + " " + std::to_string(count));
    // Tested before decoding, since the word is not hex.
    if (answer == "error") {
        throw std::runtime_error("fake game refused get");
    }
    return fromHex(answer);
}

void FakeChatGame::fill(unsigned char value) {
    if (command("fill " + toHex(std::string(1, static_cast<char>(value)))) != "ok") {
        throw std::runtime_error("fake game refused fill");
    }
}

std::string FakeChatGame::line() {
    const std::string bytes = get(0, 57);
    // Without a zero byte find returns npos, and substr then keeps all 57 bytes.
    return bytes.substr(0, bytes.find('\0'));
}

#ifdef _WIN32

FakeChatGame::FakeChatGame(const std::vector<std::string>& options) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr, toGame = nullptr, fromGame = nullptr;
    CreatePipe(&childIn, &toGame, &inherit, 0);
    CreatePipe(&fromGame, &childOut, &inherit, 0);
    // The parent's ends must not be inherited: a child holding a copy of the writing end of its
    // own input would never see that input end.
    SetHandleInformation(toGame, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromGame, HANDLE_FLAG_INHERIT, 0);
    std::string program = FAKE_CHATGAME_PATH;
    for (char& c : program) {
        c = c == '/' ? '\\' : c;
    }
    // The quotes keep a program path with blanks together. Options are added as they are, so an
    // option containing a blank would arrive as two.
    std::string commandLine = "\"" + program + "\"";
    for (const auto& option : options) {
        commandLine += " " + option;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &info);
    // The child has its own copies. With the parent's copy of childOut closed, reading fails once
    // the child is gone instead of waiting forever.
    CloseHandle(childIn);
    CloseHandle(childOut);
    m_toGame = toGame;
    m_fromGame = fromGame;
    if (!started) {
        return;
    }
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_pid = info.dwProcessId;
    // Blocks until the first line arrives. A child that ends without one gives an empty line, and
    // the game counts as not running.
    m_running = readLine().rfind("ready", 0) == 0;
}

FakeChatGame::~FakeChatGame() {
    stop();
    CloseHandle(static_cast<HANDLE>(m_toGame));
    CloseHandle(static_cast<HANDLE>(m_fromGame));
}

std::string FakeChatGame::command(const std::string& text) {
    const std::string line = text + "\n";
    DWORD written = 0;
    WriteFile(static_cast<HANDLE>(m_toGame), line.data(), static_cast<DWORD>(line.size()), &written,
              nullptr);
    return readLine();
}

std::string FakeChatGame::readLine() {
    std::string line;
    char c;
    DWORD got = 0;
    // One byte at a time, so nothing after the line break is taken from the next answer.
    while (ReadFile(static_cast<HANDLE>(m_fromGame), &c, 1, &got, nullptr) && got == 1) {
        if (c == '\n') {
            break;
        }
        if (c != '\r') {
            line.push_back(c);
        }
    }
    return line;
}

// The flag has no effect here, as Windows has no zombie state to leave the process in.
void FakeChatGame::kill(bool) {
    if (!m_process) {
        return;
    }
    TerminateProcess(static_cast<HANDLE>(m_process), 1);
    WaitForSingleObject(static_cast<HANDLE>(m_process), 10000);
    CloseHandle(static_cast<HANDLE>(m_process));
    m_process = nullptr;
    m_running = false;
}

void FakeChatGame::stop() {
    if (!m_process) {
        return;
    }
    const std::string quit = "quit\n";
    DWORD written = 0;
    WriteFile(static_cast<HANDLE>(m_toGame), quit.data(), static_cast<DWORD>(quit.size()), &written,
              nullptr);
    // The game gets ten seconds to leave by itself after "quit" before it is terminated.
    if (WaitForSingleObject(static_cast<HANDLE>(m_process), 10000) != WAIT_OBJECT_0) {
        TerminateProcess(static_cast<HANDLE>(m_process), 1);
        WaitForSingleObject(static_cast<HANDLE>(m_process), 10000);
    }
    CloseHandle(static_cast<HANDLE>(m_process));
    m_process = nullptr;
    m_running = false;
}

#else

FakeChatGame::FakeChatGame(const std::vector<std::string>& options) {
    int toGame[2], fromGame[2];
    // O_CLOEXEC closes these descriptors in the child at exec. The copies dup2 makes on 0 and 1 do
    // not carry the flag and stay open.
    if (pipe2(toGame, O_CLOEXEC) != 0 || pipe2(fromGame, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> args{FAKE_CHATGAME_PATH};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) {
        // The pointers refer to the strings in args, which therefore must not change from here
        // until execv.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toGame[0], 0);
        dup2(fromGame[1], 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers and
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    m_toGame = toGame[1];
    m_fromGame = fromGame[0];
    // m_pid is still 0 here, so kill and stop have nothing to do.
    if (pid < 0) {
        return;
    }
    m_pid = static_cast<unsigned long>(pid);
    m_running = readLine().rfind("ready", 0) == 0;
}

FakeChatGame::~FakeChatGame() {
    stop();
    close(m_toGame);
    close(m_fromGame);
}

std::string FakeChatGame::command(const std::string& text) {
    const std::string line = text + "\n";
    // A failed or partial write is answered like a refusal by the game, so put, get and fill
    // throw.
    if (::write(m_toGame, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return "error";
    }
    return readLine();
}

std::string FakeChatGame::readLine() {
    std::string line;
    char c;
    // The end of the stream also ends the line, so a game that has died yields an empty answer.
    while (::read(m_fromGame, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

void FakeChatGame::kill(bool reap) {
    // Besides marking that no child is left, this keeps 0 from reaching ::kill, where it would
    // mean the whole process group of the test.
    if (m_pid == 0) {
        return;
    }
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    m_running = false;
    if (reap) {
        waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
        m_pid = 0;
    } else {
        // Wait until it has died, leaving it a zombie.
        siginfo_t info{};
        // WNOWAIT leaves the exit status uncollected, and m_pid stays set so that stop can reap
        // the child later.
        waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    }
}

void FakeChatGame::stop() {
    if (m_pid == 0) {
        return;
    }
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    // Also collects a child that kill(false) left as a zombie; the signal does nothing to it, and
    // waitpid returns at once.
    waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
    m_pid = 0;
    m_running = false;
}

#endif
