#pragma once
// Whether the game's list server entries are to be offered for rewriting (plain text logic).
#include <string>

namespace reg {

// The four entries as read from the registry; a value that could not be read is empty.
struct ListServerEntries {
    std::string standard000;
    std::string standard001;
    std::string holidayHare000;
    std::string holidayHare001;
};

// Small letters of Windows-1252 text, as the game's code page has them.
std::string toLower1252(const std::string& text);

// Yes when the entries are to be rewritten with "000" = secondary and "001" = primary.
// Each edition's key is judged alone and both must be right: a key is right when its two
// entries, compared in small letters, name the two hosts in either order (the game asks both
// list servers, so a player who swapped them keeps the same servers and is not asked), and
// never when an entry is empty. So a missing Holiday Hare key, or a wrong standard edition key
// beside a right Holiday Hare key, is outdated; what the rewrite leaves is up to date.
bool listServerEntriesOutdated(const ListServerEntries& entries, const std::string& primaryHost,
                               const std::string& secondaryHost);

} // namespace reg
