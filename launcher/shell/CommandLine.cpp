/*
 * Gathers the launcher's name, version, help text and box title, and leaves the handling of the
 * arguments to the `program` namespace's function.
 */
#include "shell/CommandLine.h"

#include "program/CommandLine.h"

std::optional<int> answerCommandLine(int argc, char** argv) {
    program::CommandLineText text;
    text.name = QStringLiteral("bgate");
    // Each arg() fills the lowest-numbered marker left, so major 1 and minor 4 give "1.4".
    text.version = QStringLiteral("%1.%2").arg(BGATE_VERSION_MAJOR).arg(BGATE_VERSION_MINOR);
    text.description = QStringLiteral(
        "Brindlegate sets up online games of Jazz Jackrabbit 2: it serves a game or joins one,\n"
        "shows the public games of a list server and fixes the game's list server settings.\n"
        "On Linux the game runs under Wine. Started without options, it shows its window.\n"
        "Settings: ~/.config/BGATE/BGATE.conf (on Windows the registry, HKCU\\Software\\BGATE).");
    text.boxTitle = QStringLiteral("Brindlegate");
    text.boxInformationIcon = true;
    // Passed on unchanged: an empty result stays distinct from 0.
    return program::answerCommandLine(argc, argv, text);
}
