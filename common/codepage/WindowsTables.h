#pragma once
// What Windows' own tables of its code pages hold beyond what the C library's iconv knows of them,
// or hold otherwise: the private-use characters that stand for the bytes a code page leaves
// undefined and for the user-defined areas of the double-byte ones, a Hebrew point of 1255, and
// the one of two byte pairs that Windows writes for four box-drawing characters of 950.
#include <optional>
#include <string>

namespace codepage {

// The character Windows reads the one byte lead (trail < 0), or lead and its trail byte, as,
// where these tables say it.
std::optional<char16_t> windowsTableChar(unsigned codePage, unsigned char lead, int trail = -1);

// The bytes Windows writes c as, where these tables say it.
std::optional<std::string> windowsTableBytes(char16_t c, unsigned codePage);

} // namespace codepage
