#pragma once
// The 8-bit code page in which the game and its peers keep their texts. On Windows it is the
// system's ANSI code page, converted by the system; on Linux the one Wine gives a program in the
// same locale, converted from tables the C library's iconv gives, so that both halves agree byte
// for byte. Nothing here guesses a nearest letter: a character the code page has no byte of its
// own for is "?", and a byte it leaves undefined comes back as it went.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

inline constexpr unsigned kUtf8 = 65001;

// The system's ANSI code page: GetACP() on Windows; on Linux the one Wine would give a program
// started in this one's locale.
unsigned systemCodePage();

// In each of these, codePage 0 stands for systemCodePage().
std::u16string decode(std::string_view bytes, unsigned codePage = 0);
// One byte (or a double-byte character) for each character the code page has, "?" for any other;
// never a near letter and never a letter taken apart into its base and a mark.
std::string encode(std::u16string_view text, unsigned codePage = 0);
// The byte of c where the code page has it as a one-byte character of its own.
std::optional<unsigned char> byteOf(char16_t c, unsigned codePage = 0);

// Whether the byte begins a double-byte character in this code page (never in UTF-8).
bool isLeadByte(unsigned char byte, unsigned codePage = 0);

// How many bytes the character that starts at bytes[at] takes: 2 for a lead byte and its trail
// byte, the length of a well-formed UTF-8 sequence, else 1 (a byte that begins nothing, or a
// character cut by the end of the text, stands alone).
std::size_t characterLength(std::string_view bytes, std::size_t at, unsigned codePage = 0);

// How many bytes at the end begin a character whose other bytes are still to come.
std::size_t cutTail(std::string_view bytes, unsigned codePage = 0);

} // namespace codepage
