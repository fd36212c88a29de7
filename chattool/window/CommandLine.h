#pragma once
// The chat tool's command line: --help and --version are answered, and anything else refused,
// before any window or display exists.
#include <optional>

namespace glimmer {

// The exit code when the program is to end here; nothing when it is to start its window.
std::optional<int> answerCommandLine(int argc, char** argv);

} // namespace glimmer
