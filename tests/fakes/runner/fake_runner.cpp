// A stand-in for the game runner (or for the game itself): appends the arguments it was started
// with to the file named by BGATE_RUNNER_LOG, one per line, each run closed by a line "--end--".
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* log = std::getenv("BGATE_RUNNER_LOG");
    if (!log)
        return 2;
    std::FILE* out = std::fopen(log, "a");
    if (!out)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fprintf(out, "--end--\n");
    std::fclose(out);
    return 0;
}
