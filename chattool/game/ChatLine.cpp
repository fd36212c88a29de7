#include "game/ChatLine.h"

#include <algorithm>
#include <array>

namespace glimmer {

std::string readChatLine(GameProcess& game) {
    std::array<char, ChatLineLength> slots{};
    if (!game.read(ChatLineAddress, slots.data(), slots.size())) {
        // The bulk read is all or nothing; byte by byte keeps whatever can be read.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!game.read(ChatLineAddress + i, &slots[i], 1)) {
                slots[i] = 0;
            }
        }
    }
    const auto end = std::find(slots.begin(), slots.end(), '\0');
    return std::string(slots.begin(), end);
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

} // namespace glimmer
