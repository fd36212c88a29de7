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
// The same for an opened game: the bytes its opening read, else a read of the game.
std::string readChatLine(const GameOpening& opening);

// Writes each byte of line (1 to 57 of them) over the game's line, one call per byte, with no
// terminating zero; an empty or longer line writes nothing.
void writeChatLine(GameProcess& game, std::string_view line);

// Writes the bytes in which line differs from read, the line as the last read found it, one call
// per byte and no terminating zero; each only while the game still holds what that read found,
// from the start of the line up to that byte (read again just before): a letter the player
// deleted, or a line the game emptied on sending, since that read is never put back, and a byte
// after a change is not written where it may have moved. The game's line keeps its length.
void writeChatLineChanges(GameProcess& game, std::string_view read, std::string_view line);

} // namespace glimmer
