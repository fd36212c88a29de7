#pragma once
// The game's chat line: 57 bytes at a fixed address of the game build the tool was made for.
#include "game/GameAccess.h"

#include <string>
#include <string_view>

namespace glimmer {

inline constexpr std::uintptr_t ChatLineAddress = 0x0058A641;
inline constexpr std::size_t ChatLineLength = 57;

// The bytes of the line as the game holds it: those before the first zero, at most 57.
// One read of all 57 bytes when it works, else one read per byte with failed bytes as zero.
std::string readChatLine(GameProcess& game);

// Writes each byte of line (1 to 57 of them) over the game's line, one call per byte, with no
// terminating zero; an empty or longer line writes nothing.
void writeChatLine(GameProcess& game, std::string_view line);

} // namespace glimmer
