#pragma once
// Module1: turns a chat line into its accented look-alike form.
#include "accent/UniformSource.h"

#include <QString>

namespace glimmer {

// Rewrites each character of line: vowels and y become a randomly drawn accented form, a
// fixed set of letters and marks a fixed look-alike, everything else stays. Takes exactly six
// draws from random for every character, in the same order whatever the character.
QString AccentText(const QString& line, UniformSource& random);

} // namespace glimmer
