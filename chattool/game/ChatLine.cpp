#include "game/ChatLine.h"

#include <algorithm>
#include <array>

namespace glimmer {

namespace {

using Slots = std::array<char, ChatLineLength>;

// The first count bytes of the game's line; a byte that cannot be read is zero.
Slots readSlots(GameProcess& game, std::size_t count) {
    Slots slots{};
    if (!game.read(ChatLineAddress, slots.data(), count)) {
        // The bulk read is all or nothing; byte by byte keeps whatever can be read.
        for (std::size_t i = 0; i < count; ++i) {
            if (!game.read(ChatLineAddress + i, &slots[i], 1)) {
                slots[i] = 0;
            }
        }
    }
    return slots;
}

} // namespace

std::string readChatLine(GameProcess& game) {
    const Slots slots = readSlots(game, ChatLineLength);
    const auto end = std::find(slots.begin(), slots.end(), '\0');
    return std::string(slots.begin(), end);
}

std::string readChatLine(const GameOpening& opening) {
    if (!opening.chatLine) {
        return opening.process ? readChatLine(*opening.process) : std::string();
    }
    const std::string_view seen = std::string_view(*opening.chatLine).substr(0, ChatLineLength);
    return std::string(seen.substr(0, std::min(seen.find('\0'), seen.size())));
}

void writeChatLine(GameProcess& game, std::string_view line) {
    if (line.empty() || line.size() > ChatLineLength) {
        return;
    }
    for (std::size_t k = 0; k < line.size(); ++k) {
        // A byte that fails stays as the game has it; the following ones are still written.
        game.write(ChatLineAddress + k, &line[k], 1);
    }
}

void writeChatLineChanges(GameProcess& game, std::string_view read, std::string_view line) {
    // Nothing to change asks the game nothing: through the helper each read costs its server.
    if (line.empty() || line.size() > ChatLineLength || read.size() != line.size() ||
        line == read) {
        return;
    }
    const Slots now = readSlots(game, line.size());
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (now[k] != read[k]) {
            return; // the player's edit from here on
        }
        if (line[k] == read[k]) {
            continue;
        }
        char again = 0;
        if (!game.read(ChatLineAddress + k, &again, 1) || again != read[k]) {
            return;
        }
        // A byte that fails stays as the game has it; the following ones are still written.
        game.write(ChatLineAddress + k, &line[k], 1);
    }
}

} // namespace glimmer
