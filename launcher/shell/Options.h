#pragma once
// The launcher's options: how their stored texts map onto control states and back, and their
// reading and writing in [Options] of the per-user store; no widgets here.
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
// The max-players box's text after its check: a text whose leading number is not above 1, or
// that has no leading number at all, becomes "2"; one above 32 becomes "32"; any other text
// stays exactly as typed. The number is read as far as the text reads as one ("5a" is 5).
QString checkedMaxPlayers(const QString& text);
// The "Coop" text for the selected difficulty button (1..3).
QString difficultyText(int button);

// The nine options as the store holds them.
struct Values {
    QString tsf;
    QString exit;
    QString maxPlayers;
    QString localPlayers;
    QString publicList;
    QString serverName;
    QString whichServer;
    QString coop;
    QString spy;
};
// Reads every option on its own, so that a line of the store that cannot be read costs only
// itself; a missing or unreadable one has its default, and the server name `serverName`.
Values read(const QString& serverName);
// Writes all nine, keeping every other byte of the store; a store that could not be read is
// left as it is, and standard error says why the options were not saved.
void write(const Values& values);
} // namespace Options
