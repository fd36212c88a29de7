/*
 * Turns the text of a /proc stat entry into a name, a state and a start time, and compares a
 * process name with the game's. parseProcStat cuts out the name between the parentheses first,
 * then counts the blank-separated fields behind it up to the start time and ignores the rest. Both
 * functions work on their argument alone and keep no state.
 */
#include "game/ProcStat.h"

#include <charconv>

namespace glimmer {

std::optional<ProcStat> parseProcStat(std::string_view text) {
    // The first '(' and the last ')' bound the name: in "7 (a) b) S" it is "a) b".
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    ProcStat stat;
    stat.comm = std::string(text.substr(open + 1, close - open - 1));

    // After the name: field 3 is the state, field 22 the start time.
    std::string_view rest = text.substr(close + 1);
    int field = 3;
    while (true) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(begin);
        // The last field has no blank behind it: find gives npos, which min turns into the
        // remaining length.
        const auto end = std::min(rest.find(' '), rest.size());
        const std::string_view value = rest.substr(0, end);
        if (field == 3) {
            if (value.size() != 1) {
                return std::nullopt;
            }
            stat.state = value[0];
        } else if (field == 22) {
            auto trimmed = value;
            while (!trimmed.empty() && (trimmed.back() == '\n')) {
                trimmed.remove_suffix(1);
            }
            const auto [ptr, ec] =
                std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), stat.startTime);
            // A value that overflows, has a sign or is not all digits refuses the text: "12x"
            // stops at the x, short of the end.
            if (ec != std::errc() || ptr != trimmed.data() + trimmed.size() || trimmed.empty()) {
                return std::nullopt;
            }
            return stat;
        }
        rest.remove_prefix(end);
        ++field;
    }
}

bool isGameName(std::string_view comm) {
    constexpr std::string_view game = "jazz2.exe";
    if (comm.size() != game.size()) {
        return false;
    }
    for (std::size_t i = 0; i < game.size(); ++i) {
        // ASCII folding only: the locale must not make another byte match.
        const char c =
            comm[i] >= 'A' && comm[i] <= 'Z' ? static_cast<char>(comm[i] - 'A' + 'a') : comm[i];
        if (c != game[i]) {
            return false;
        }
    }
    return true;
}

} // namespace glimmer
