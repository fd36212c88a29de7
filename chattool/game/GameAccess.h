#pragma once
// How the chat tool reaches the running game: find it, open its process for one tick, read
// and write its memory. Plain C++ with no Qt, so that the Win32 backend builds with mingw alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace glimmer {

// An opened game process; destroying it closes the handle.
class GameProcess {
public:
    virtual ~GameProcess() = default;
    // Reads size bytes at address; true only when all of them were read.
    virtual bool read(std::uintptr_t address, void* buffer, std::size_t size) = 0;
    // Writes size bytes at address; true only when all of them were written.
    virtual bool write(std::uintptr_t address, const void* buffer, std::size_t size) = 0;
    // The ANSI code page the game's texts are in, where it can be told; 0 is the tool's own.
    virtual unsigned ansiCodePage() const { return 0; }
};

struct GameOpening {
    enum class Status { Opened, NotFound, NoHandle };
    Status status = Status::NotFound;
    std::unique_ptr<GameProcess> process; // set when Opened
    std::string reason;                   // why NoHandle, for standard error
    // The chat line's bytes as the opening's look at the game read them an instant ago, where it
    // read them: the read tick takes these rather than asking the game a second time.
    std::optional<std::string> chatLine;
};

class GameAccess {
public:
    virtual ~GameAccess() = default;
    // Finds the game and opens its process with the rights to read and write its memory.
    virtual GameOpening open() = 0;
};

// The backend of this platform: Win32 calls on Windows, /proc on Linux.
std::unique_ptr<GameAccess> makeGameAccess();

} // namespace glimmer
