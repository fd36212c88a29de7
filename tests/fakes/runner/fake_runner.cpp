// A stand-in for the game runner (or for the game itself): appends the arguments it was started
// with to the file named by BGATE_RUNNER_LOG, one per line, each run closed by a line "--end--".
// When BGATE_RUNNER_PREFIX_LOG is set, the WINEPREFIX of each run ("-" when there is none) is
// appended to that file, one line a run: the prefix the game would run in.
#include <cstdio>
#include <cstdlib>

namespace {
bool appendLine(const char* path, const char* text) {
    std::FILE* out = std::fopen(path, "a");
    if (!out)
        return false;
    std::fprintf(out, "%s\n", text);
    return std::fclose(out) == 0;
}
} // namespace

int main(int argc, char** argv) {
    const char* log = std::getenv("BGATE_RUNNER_LOG");
    if (!log)
        return 2;
    if (const char* prefixLog = std::getenv("BGATE_RUNNER_PREFIX_LOG")) {
        const char* prefix = std::getenv("WINEPREFIX");
        if (!appendLine(prefixLog, prefix ? prefix : "-"))
            return 3;
    }
    std::FILE* out = std::fopen(log, "a");
    if (!out)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fprintf(out, "--end--\n");
    std::fclose(out);
    return 0;
}
