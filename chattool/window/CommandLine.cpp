/*
 * Fills in the chat tool's name, version, help text and box title, and passes them with the
 * arguments to the general program::answerCommandLine, whose result goes back unchanged.
 */
#include "window/CommandLine.h"

#include "program/CommandLine.h"

namespace glimmer {

std::optional<int> answerCommandLine(int argc, char** argv) {
    program::CommandLineText text;
    text.name = QStringLiteral("glimmerchat");
    // GLIMMER_VERSION has to expand to a string literal, or QStringLiteral does not compile.
    text.version = QStringLiteral(GLIMMER_VERSION);
    text.description = QStringLiteral(
        "Glimmer Chat sits beside the running Jazz Jackrabbit 2 and decorates the chat line\n"
        "typed into the game with accented look-alike letters. Start the game first; started\n"
        "without options, the tool shows its window. mainmask.bmp and skin.bmp beside the\n"
        "program shape the window and give it a picture.");
    // Its boxes carry no icon but the error's.
    text.boxTitle = QStringLiteral("Glimmer Chat");
    return program::answerCommandLine(argc, argv, text);
}

} // namespace glimmer
