#pragma once
// The few registry calls the launcher needs, shaped like the Win32 ones, so that the game's
// settings logic is the same over the real registry, a Wine prefix's files and memory.
// Texts are bytes in the game's 8-bit code page (Windows-1252); no Qt here, so that the
// mingw-w64 build compiles the Win32 backend and the logic alone.
#include <cstddef>
#include <cstdint>
#include <string>

namespace reg {

enum class Root { CurrentUser, LocalMachine };

// Value kinds as the registry numbers them.
enum ValueKind : std::uint32_t {
    KindNone = 0,
    KindString = 1,
    KindExpandString = 2,
    KindBinary = 3,
    KindDword = 4,
    KindMultiString = 7,
};

// Access rights of an opened key, numbered as the registry numbers them.
enum Rights : std::uint32_t {
    QueryValue = 0x0001,
    SetValue = 0x0002,
    CreateSubKey = 0x0004,
    EnumerateSubKeys = 0x0008,
    Notify = 0x0010,
    CreateLink = 0x0020,
};

// An open key; 0 is no key.
using Key = std::uintptr_t;

class Registry {
public:
    virtual ~Registry() = default;

    // Opens an existing key with the given rights; 0 when it is missing or the rights are refused.
    virtual Key openKey(Root root, const std::string& path, std::uint32_t rights) = 0;
    // Opens the key, creating it and any missing keys above it; 0 on failure.
    virtual Key createKey(Root root, const std::string& path) = 0;
    // Copies the value's bytes into buffer (capacity bytes) and sets kind and count. Fails when
    // the value is missing or does not fit. String kinds come back in the 8-bit code page with
    // their terminating zero, as the 8-bit registry calls give them.
    virtual bool queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                            std::size_t capacity, std::size_t& count) = 0;
    // Stores count bytes under name with the given kind.
    virtual bool setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                          std::size_t count) = 0;
    virtual void closeKey(Key key) = 0;
    // The writes between these two may be held back and stored at the end in one go, where
    // each store is costly (a whole file, a process); a held write answers yes, and a store
    // that fails at the end is passed over as a failed write is.
    virtual void beginWrites() {}
    virtual void endWrites() {}
    // Waits for stored writes that may still be going on behind the window (within the
    // backend's time limit), so that a program started next reads what was written.
    virtual void finishWrites() {}
    // Whether there is a registry at all: a Wine prefix that was never made (no folder, or one
    // without registry files) holds no game whose entries could be fixed.
    virtual bool exists() const { return true; }
};

} // namespace reg
