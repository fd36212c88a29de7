/*
 * Decides whether the stored list server entries still name the two expected hosts. Hosts and
 * entries are brought to small letters first, and the pairs of both editions go through the same
 * check.
 */
#include "registry/ListServerCheck.h"

namespace reg {

std::string toLower1252(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        const auto b = static_cast<unsigned char>(c);
        unsigned char l = b;
        // 0xD7 is the multiplication sign and has no small form; the letters around it have theirs
        // 0x20 higher, as 0xC4 becomes 0xE4.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            l = static_cast<unsigned char>(b + 0x20);
        else if (b == 0x8A || b == 0x8C || b == 0x8E) // S, OE, Z with caron or ligature
            l = static_cast<unsigned char>(b + 0x10);
        else if (b == 0x9F) // Y with diaeresis
            l = 0xFF;
        c = static_cast<char>(l);
    }
    return lower;
}

namespace {

bool keyIsRight(const std::string& entry000, const std::string& entry001,
                const std::string& primary, const std::string& secondary) {
    // Without this test, an empty entry would match an empty host name.
    if (entry000.empty() || entry001.empty())
        return false;
    // Only the entries are lowered here; the caller must pass both hosts in small letters already.
    const std::string a = toLower1252(entry000);
    const std::string b = toLower1252(entry001);
    return (a == secondary && b == primary) || (a == primary && b == secondary);
}

} // namespace

bool listServerEntriesOutdated(const ListServerEntries& entries, const std::string& primaryHost,
                               const std::string& secondaryHost) {
    const std::string primary = toLower1252(primaryHost);
    const std::string secondary = toLower1252(secondaryHost);
    return !keyIsRight(entries.standard000, entries.standard001, primary, secondary) ||
           !keyIsRight(entries.holidayHare000, entries.holidayHare001, primary, secondary);
}

} // namespace reg
