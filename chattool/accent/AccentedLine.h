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
// replacesAny, when given, tells whether the line holds a letter that the accents replace: where
// it holds none, every later draw leaves the same bytes as they are too.
std::string AccentChatLine(std::string_view bytes, unsigned codePage, UniformSource& random,
                           bool* replacesAny = nullptr);

// The line as text, as the game shows it.
QString chatLineText(std::string_view bytes, unsigned codePage);

} // namespace glimmer
