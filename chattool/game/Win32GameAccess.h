#pragma once
// Windows: the game is the owner of the top-level window of class "DDwndClass", reached with
// OpenProcess, ReadProcessMemory and WriteProcessMemory.
#include "game/GameAccess.h"

namespace glimmer {

class Win32GameAccess : public GameAccess {
public:
    GameOpening open() override;
};

} // namespace glimmer
