// Start-up of the launcher next to a bare Qt Widgets window: the time from starting the process
// to its window's first paint, and the resident memory then. Runs each program in turn, many
// times, and prints the medians. Needs a display (scripts/bench.sh starts a virtual one).
#include "StartupRuns.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("WINEPREFIX", home.path() + "/no-prefix");
    env.insert("BGATE_UNATTENDED", "no");

    std::vector<double> bareMs, bgateMs, bareKiB, bgateKiB;
    for (int i = 0; i < rounds + 2; ++i) {
        // Alternate the two so that both see the same machine; the first rounds warm caches.
        const StartupRun bare = runUntilFirstPaint(dir + "/startup_bare", env);
        const StartupRun bgate = runUntilFirstPaint(dir + "/startup_bgate", env);
        if (i < 2)
            continue;
        bareMs.push_back(bare.ms);
        bgateMs.push_back(bgate.ms);
        bareKiB.push_back(bare.kib);
        bgateKiB.push_back(bgate.kib);
    }
    const double tb = median(bareMs), tl = median(bgateMs);
    const double mb = median(bareKiB), ml = median(bgateKiB);
    std::printf("start to first paint, median of %d runs\n", rounds);
    std::printf("  bare Qt window  %8.1f ms  %8.0f KiB resident\n", tb, mb);
    std::printf("  bgate           %8.1f ms  %8.0f KiB resident\n", tl, ml);
    std::printf("  ratio           %8.2f x   %8.2f x   (goal: within 1.5 x and 1.3 x)\n", tl / tb,
                ml / mb);
    return 0;
}
