// The parts of Windows' code page tables (Wine's are made from the same data) that iconv lacks.
#include "codepage/WindowsTables.h"

namespace codepage {

namespace {

// Bytes from..to that Windows reads as the characters from first on.
struct Bytes {
    unsigned codePage;
    // Both ends are inclusive, so a single byte has from equal to to.
    unsigned char from, to;
    char16_t first;
};
// The offset within a range carries over to the character: in 874, byte 0xDD is two past 0xDB and
// stands for U+F8C3. The private-use characters here lie above the last one the rows below reach
// (U+F848, in 950), so the two tables do not compete for a character.
constexpr Bytes kBytes[] = {
    {932, 0x80, 0x80, 0x0080},  {949, 0x80, 0x80, 0x0080},  {874, 0xDB, 0xDE, 0xF8C1},
    {874, 0xFC, 0xFF, 0xF8C5},  {932, 0xA0, 0xA0, 0xF8F0},  {932, 0xFD, 0xFF, 0xF8F1},
    {936, 0xFF, 0xFF, 0xF8F5},  {949, 0xFF, 0xFF, 0xF8F7},  {950, 0xFF, 0xFF, 0xF8F8},
    {1253, 0xAA, 0xAA, 0xF8F9}, {1253, 0xD2, 0xD2, 0xF8FA}, {1253, 0xFF, 0xFF, 0xF8FB},
    {1255, 0xCA, 0xCA, 0x05BA}, {1255, 0xD9, 0xDF, 0xF88D}, {1255, 0xFB, 0xFC, 0xF894},
    {1255, 0xFF, 0xFF, 0xF896}, {1257, 0xA1, 0xA1, 0xF8FC}, {1257, 0xA5, 0xA5, 0xF8FD},
};

// The user-defined areas: rows of lead bytes, each with one or two ranges of trail bytes, whose
// pairs stand, lead by lead and in this order, for the private-use characters from U+E000 on.
struct Rows {
    unsigned codePage;
    unsigned char leadFrom, leadTo;
    unsigned char trails[2][2]; // a second range of {0, 0} is none
    // The number of characters one lead byte covers: 94 for {0xA1, 0xFE} alone, 63 + 94 = 157 for
    // a lead of 950 with both ranges.
    unsigned width() const {
        unsigned count = 0;
        for (const auto& range : trails) {
            count += range[1] ? unsigned(range[1] - range[0] + 1) : 0;
        }
        return count;
    }
};
// No row stores its first character; it follows from the sizes of the earlier rows of the same
// code page. For 936 the first row takes 6 * 94 characters, so the second starts at U+E234.
// Inserting, resizing or moving a row shifts all later ones of that code page.
constexpr Rows kRows[] = {
    {936, 0xAA, 0xAF, {{0xA1, 0xFE}, {0, 0}}},
    {936, 0xF8, 0xFE, {{0xA1, 0xFE}, {0, 0}}},
    {936, 0xA1, 0xA7, {{0x40, 0x7E}, {0x80, 0xA0}}},
    // The holes of 936 that later standards filled, one by one.
    {936, 0xA2, 0xA2, {{0xAB, 0xB0}, {0, 0}}},
    {936, 0xA2, 0xA2, {{0xE3, 0xE4}, {0, 0}}},
    {936, 0xA2, 0xA2, {{0xEF, 0xF0}, {0, 0}}},
    {936, 0xA2, 0xA2, {{0xFD, 0xFE}, {0, 0}}},
    {936, 0xA4, 0xA4, {{0xF4, 0xFE}, {0, 0}}},
    {936, 0xA5, 0xA5, {{0xF7, 0xFE}, {0, 0}}},
    {936, 0xA6, 0xA6, {{0xB9, 0xC0}, {0, 0}}},
    {936, 0xA6, 0xA6, {{0xD9, 0xDF}, {0, 0}}},
    {936, 0xA6, 0xA6, {{0xEC, 0xED}, {0, 0}}},
    {936, 0xA6, 0xA6, {{0xF3, 0xF3}, {0, 0}}},
    {936, 0xA6, 0xA6, {{0xF6, 0xFE}, {0, 0}}},
    {936, 0xA7, 0xA7, {{0xC2, 0xD0}, {0, 0}}},
    {936, 0xA7, 0xA7, {{0xF2, 0xFE}, {0, 0}}},
    {936, 0xA8, 0xA8, {{0x96, 0xA0}, {0, 0}}},
    {936, 0xA8, 0xA8, {{0xBC, 0xBC}, {0, 0}}},
    {936, 0xA8, 0xA8, {{0xBF, 0xBF}, {0, 0}}},
    {936, 0xA8, 0xA8, {{0xC1, 0xC4}, {0, 0}}},
    {936, 0xA8, 0xA8, {{0xEA, 0xFE}, {0, 0}}},
    {936, 0xA9, 0xA9, {{0x58, 0x58}, {0, 0}}},
    {936, 0xA9, 0xA9, {{0x5B, 0x5B}, {0, 0}}},
    {936, 0xA9, 0xA9, {{0x5D, 0x5F}, {0, 0}}},
    {936, 0xA9, 0xA9, {{0x89, 0x95}, {0, 0}}},
    {936, 0xA9, 0xA9, {{0x97, 0xA3}, {0, 0}}},
    {936, 0xA9, 0xA9, {{0xF0, 0xFE}, {0, 0}}},
    {936, 0xD7, 0xD7, {{0xFA, 0xFE}, {0, 0}}},
    {936, 0xFE, 0xFE, {{0x50, 0x7E}, {0x80, 0xA0}}},
    {949, 0xC9, 0xC9, {{0xA1, 0xFE}, {0, 0}}},
    {949, 0xFE, 0xFE, {{0xA1, 0xFE}, {0, 0}}},
    {950, 0xFA, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}}},
    {950, 0x8E, 0xA0, {{0x40, 0x7E}, {0xA1, 0xFE}}},
    {950, 0x81, 0x8D, {{0x40, 0x7E}, {0xA1, 0xFE}}},
    {950, 0xC6, 0xC6, {{0xA1, 0xFE}, {0, 0}}},
    {950, 0xC7, 0xC8, {{0x40, 0x7E}, {0xA1, 0xFE}}},
};
constexpr char16_t kUserDefinedFirst = 0xE000;

// Characters that two pairs stand for, of which Windows writes the second.
struct Written {
    unsigned codePage;
    char16_t c;
    unsigned char lead, trail;
};
// Used only for writing; windowsTableChar does not consult it.
constexpr Written kWritten[] = {
    {950, 0x2550, 0xF9, 0xF9},
    {950, 0x255E, 0xF9, 0xE9},
    {950, 0x2561, 0xF9, 0xEB},
    {950, 0x256A, 0xF9, 0xEA},
};

} // namespace

std::optional<char16_t> windowsTableChar(unsigned codePage, unsigned char lead, int trail) {
    if (trail < 0) {
        for (const Bytes& b : kBytes) {
            if (b.codePage == codePage && lead >= b.from && lead <= b.to) {
                return char16_t(b.first + (lead - b.from));
            }
        }
        return std::nullopt;
    }
    // The first character of the row at hand, moved on past each row of this code page, matching
    // or not.
    unsigned next = kUserDefinedFirst;
    for (const Rows& rows : kRows) {
        if (rows.codePage != codePage) {
            continue;
        }
        if (lead >= rows.leadFrom && lead <= rows.leadTo) {
            // For 950 with lead 0xFB and trail 0xA1: U+E000 + 1 * 157 is U+E09D, the first range
            // adds its 63, and the result is U+E0DC.
            unsigned at = next + unsigned(lead - rows.leadFrom) * rows.width();
            for (const auto& range : rows.trails) {
                // Without the test of range[1], a trail byte of 0 would match the {0, 0} that
                // stands for no range.
                if (range[1] && trail >= range[0] && trail <= range[1]) {
                    return char16_t(at + unsigned(trail - range[0]));
                }
                at += range[1] ? unsigned(range[1] - range[0] + 1) : 0;
            }
        }
        // Reached also when the lead fits but the trail does not, since a lead can occur in
        // several rows, as 0xFE does in 936.
        next += unsigned(rows.leadTo - rows.leadFrom + 1) * rows.width();
    }
    return std::nullopt;
}

// The inverse of windowsTableChar for kBytes and kRows; one byte or a lead and trail pair comes
// back.
std::optional<std::string> windowsTableBytes(char16_t c, unsigned codePage) {
    for (const Bytes& b : kBytes) {
        if (b.codePage == codePage && c >= b.first && c <= b.first + (b.to - b.from)) {
            return std::string(1, char(b.from + (c - b.first)));
        }
    }
    for (const Written& w : kWritten) {
        if (w.codePage == codePage && w.c == c) {
            return std::string{char(w.lead), char(w.trail)};
        }
    }
    unsigned next = kUserDefinedFirst;
    for (const Rows& rows : kRows) {
        if (rows.codePage != codePage) {
            continue;
        }
        const unsigned width = rows.width();
        const unsigned count = unsigned(rows.leadTo - rows.leadFrom + 1) * width;
        if (c >= next && c < next + count) {
            // U+E0DC in 950 is 220 past the start: 220 / 157 gives lead 0xFB, and the remainder 63
            // passes the first range whole and lands on 0xA1 in the second.
            const unsigned lead = rows.leadFrom + (c - next) / width;
            unsigned trail = (c - next) % width;
            for (const auto& range : rows.trails) {
                // This makes {0, 0} one long, but the loop never gets there: trail is below width,
                // so a row of one range returns from its first.
                const unsigned size = unsigned(range[1] - range[0] + 1);
                if (trail < size) {
                    return std::string{char(lead), char(range[0] + trail)};
                }
                trail -= size;
            }
        }
        // Must advance exactly as in windowsTableChar, or characters would not come back as the
        // bytes they were read from.
        next += count;
    }
    return std::nullopt;
}

} // namespace codepage
