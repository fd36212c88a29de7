#pragma once
// Starts the fake game (tests/fakes/chatgame) and drives it through its command pipe, so a
// test sets and inspects the game's memory without going through the code under test.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FakeChatGame {
public:
    explicit FakeChatGame(const std::vector<std::string>& options = {});
    ~FakeChatGame();
    FakeChatGame(const FakeChatGame&) = delete;
    FakeChatGame& operator=(const FakeChatGame&) = delete;

    bool running() const { return m_running; }
    unsigned long pid() const { return m_pid; }

    // The bytes at 0x58A641 + offset (offset may be negative).
    void put(long offset, std::string_view bytes);
    std::string get(long offset, long count);
    // Sets the whole area round the chat line to one byte value.
    void fill(unsigned char value);
    // The chat line as a C string: its bytes up to the first zero, at most 57.
    std::string line();

    // Sends a raw command and returns the answer line ("ok", "error", hex...).
    std::string command(const std::string& text);
    // Ends the game at once; without reaping it stays a zombie until stop() (Linux).
    void kill(bool reap = true);
    // Ends the game and waits for it.
    void stop();

private:
    std::string readLine();

    bool m_running = false;
    unsigned long m_pid = 0;
#ifdef _WIN32
    void* m_process = nullptr;
    void* m_toGame = nullptr;
    void* m_fromGame = nullptr;
#else
    int m_toGame = -1;
    int m_fromGame = -1;
#endif
};
