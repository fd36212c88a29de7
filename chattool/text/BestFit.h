#pragma once
// What the chat tool writes for a letter that the accents replace: the one byte of its accented
// form in the game's code page; where the code page lacks the form, the byte that Windows' own
// conversion gives for it, its best fit (é is e in 1251); and nothing where neither is one byte,
// so that the letter stays as the player typed it. Both builds give the same bytes.
#include <optional>

namespace glimmer {

// codePage 0 is the tool's own.
std::optional<unsigned char> formByte(char16_t form, unsigned codePage);

} // namespace glimmer
