#pragma once
// The accents applied to the game's chat line as the game holds it, in its code page: a letter
// that AccentText replaces becomes the one byte of its form there (text/BestFit.h), and every
// other byte stays as it was read, so that nothing the player typed goes through a conversion
// and the line keeps its length.
#include "accent/UniformSource.h"

#include <QString>
#include <string>
#include <string_view>

namespace glimmer {

// codePage 0 is the tool's own. Takes six draws for each character of the line, as AccentText.
// varies, when given, tells whether other draws could make other bytes of this line: where they
// could not (no letter to replace, or each written as one byte whatever its form, as "a" in 1251,
// whose every form falls back to "a"), every later draw makes the same bytes from it again.
std::string AccentChatLine(std::string_view bytes, unsigned codePage, UniformSource& random,
                           bool* varies = nullptr);

// The line as text, as the game shows it.
QString chatLineText(std::string_view bytes, unsigned codePage);

} // namespace glimmer
