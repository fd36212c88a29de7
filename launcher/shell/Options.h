#pragma once
// How stored option texts map onto control states and back; no widgets here.
#include <QString>

#include <optional>

namespace Options {
// A stored toggle state, or nothing when the text is not one of the states a toggle takes
// (0 released, 1 pressed, 2 greyed); the toggle then keeps its designed state.
std::optional<int> toggleState(const QString& text);
// The difficulty button (1 Easy, 2 Medium, 3 Hard) that a stored "Coop" text selects.
int difficultyButton(const QString& text);
// Whether a stored "Spy" text checks the spy window box: only 1 does.
bool spyChecked(const QString& text);
// Whether the store file has lines that are neither sections, keys nor comments.
bool storeIsMalformed(const QString& fileName);
// The max-players box's text after its check: a text whose leading number is not above 1, or
// that has no leading number at all, becomes "2"; one above 32 becomes "32"; any other text
// stays exactly as typed. The number is read as far as the text reads as one ("5a" is 5).
QString CheckedMaxPlayers(const QString& text);
// The "Coop" text for the selected difficulty button (1..3).
QString difficultyText(int button);
} // namespace Options
