#pragma once
// Windows: the game is the owner of the top-level window of class "DDwndClass", reached with
// OpenProcess, ReadProcessMemory and WriteProcessMemory.
#include "game/GameAccess.h"

#include <cstdint>

namespace glimmer {

class Win32GameAccess : public GameAccess {
public:
    GameOpening open() override;

private:
    // Under Wine the game's code page is its own, read once per game: the game of the last
    // tick, by its window and process id, and its code page.
    std::uintptr_t m_window = 0;
    unsigned long m_pid = 0;
    unsigned m_codePage = 0;
};

} // namespace glimmer
