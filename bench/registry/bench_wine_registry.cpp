// The start-up registry work on Wine prefixes: a system.reg of a real size (about 40,000 lines)
// and one of 200 MB, each read and then rewritten by Yes, with the time and the peak memory of
// each step; and, with a wineserver running for a prefix made by wineboot, start-up answered
// No and Yes. Needs a display for the launcher's window (scripts/bench.sh starts a virtual one).
#include "registry/modAltReg.h"
#include "registry/wine/WineRegFile.h"
#include "registry/wine/WineRegistry.h"
#include "registry/wine/WineServer.h"
#include "support/WinePrograms.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kPrimary = "list.jj2.plus";
const char* const kSecondary = "list.digiex.net";

QByteArray section(int i) {
    return "\n[Software\\\\Classes\\\\CLSID\\\\{" + QByteArray::number(i).rightJustified(8, '0') +
           "-0000-0000-C000-000000000046}\\\\InprocServer32] 1700000000\n#time=1da0a6f1e0b3c00\n"
           "@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n\"ThreadingModel\"=\"Both\"\n";
}

const QByteArray kHead =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n";
// The game's key, with old entries, where Wine would sort it: after the classes.
const QByteArray kGameKey =
    "\n[Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz Jackrabbit 2\\\\1.23\\\\List "
    "Servers] "
    "1700000000\n#time=1da0a6f1e0b3c00\n\"000\"=\"old.example\"\n\"001\"=\"older.example\"\n";

// A registry as big as a fresh 64-bit prefix's.
QByteArray bigSystemReg() {
    QByteArray bytes = kHead;
    for (int i = 0; i < 11000; ++i)
        bytes += section(i);
    return bytes + kGameKey;
}

// A system.reg of about the given size, written to the disk piece by piece so that this
// process never holds it.
qint64 writeSystemReg(const QString& path, qint64 size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    f.write(kHead);
    QByteArray chunk;
    for (int i = 0; f.size() + chunk.size() < size; ++i) {
        chunk += section(i);
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk + kGameKey);
    return f.size();
}

void writeUserReg(const QString& path) {
    QFile user(path);
    user.open(QIODevice::WriteOnly);
    user.write("WINE REGISTRY Version 2\n\n#arch=win64\n\n[Software\\\\Epic MegaGames\\\\Jazz "
               "Jackrabbit 2\\\\1.23\\\\Game] 1\n"
               "\"NetServerName\"=\"Bench\"\n");
}

struct Prefix {
    QTemporaryDir dir;
    QByteArray system = bigSystemReg();
    Prefix() {
        reset();
        writeUserReg(dir.filePath("user.reg"));
    }
    void reset() {
        QFile f(dir.filePath("system.reg"));
        f.open(QIODevice::WriteOnly);
        f.write(system);
    }
};

// The prefix's files only: no wineserver runs for these prefixes.
void filesOnly(reg::WineRegistry& wine) {
    wine.setServerCheck([](const QString&) { return false; });
}

void ParseSystemReg(benchmark::State& state) {
    const QByteArray bytes = bigSystemReg();
    for (auto _ : state) {
        reg::WineRegFile file;
        benchmark::DoNotOptimize(file.parse(bytes));
    }
}
BENCHMARK(ParseSystemReg)->Unit(benchmark::kMillisecond);

void CheckGameRegistry(benchmark::State& state) {
    Prefix prefix;
    for (auto _ : state) {
        // A fresh start: nothing parsed yet.
        reg::WineRegistry wine(prefix.dir.path());
        filesOnly(wine);
        reg::modAltReg alt(wine, kPrimary, kSecondary);
        benchmark::DoNotOptimize(alt.CheckGameRegistry());
    }
    state.counters["system.reg bytes"] = static_cast<double>(prefix.system.size());
}
BENCHMARK(CheckGameRegistry)->Unit(benchmark::kMillisecond);

void UpdateListServerEntries(benchmark::State& state) {
    Prefix prefix;
    for (auto _ : state) {
        state.PauseTiming();
        prefix.reset();
        reg::WineRegistry wine(prefix.dir.path());
        filesOnly(wine);
        reg::modAltReg alt(wine, kPrimary, kSecondary);
        alt.CheckGameRegistry();
        state.ResumeTiming();
        alt.UpdateListServerEntries();
    }
}
BENCHMARK(UpdateListServerEntries)->Unit(benchmark::kMillisecond);

// Resident memory: now, and the peak since the last reset of it.
long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field)))
                .trimmed()
                .split(' ')[0]
                .toLong();
    return -1;
}

void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Start-up on a 200 MB system.reg: the read (the check) and Yes (the rewrite), each timed, and
// the memory each takes at its peak over what the process held before the read.
void largeFile() {
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.reg"));
    const qint64 size = writeSystemReg(system, 200LL * 1024 * 1024);
    writeUserReg(dir.filePath(QStringLiteral("user.reg")));
    const QByteArray original = [&] {
        QFile f(system);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    std::vector<double> readMs, yesMs, readPeak, yesPeak;
    for (int round = 0; round < 5; ++round) {
        {
            QFile f(system);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(original);
        }
        const long before = statusKiB("VmRSS:");
        resetPeak();
        reg::WineRegistry wine(dir.path());
        filesOnly(wine);
        reg::modAltReg alt(wine, kPrimary, kSecondary);
        QElapsedTimer clock;
        clock.start();
        alt.CheckGameRegistry();
        readMs.push_back(clock.nsecsElapsed() / 1e6);
        readPeak.push_back((statusKiB("VmHWM:") - before) * 1024.0);
        if (!alt.outdated())
            std::fprintf(stderr, "the large file's entries were not outdated\n");
        clock.restart();
        alt.UpdateListServerEntries();
        yesMs.push_back(clock.nsecsElapsed() / 1e6);
        yesPeak.push_back((statusKiB("VmHWM:") - before) * 1024.0);
    }
    const double r = median(readMs), y = median(yesMs);
    std::printf("\nsystem.reg of %.0f MB, median of %zu rounds (memory: peak over the process "
                "before the read)\n",
                size / 1048576.0, readMs.size());
    std::printf("  read (check)  %8.1f ms  %8.1f MB = %.2f x the file\n", r,
                median(readPeak) / 1048576.0, median(readPeak) / static_cast<double>(size));
    std::printf("  Yes (rewrite) %8.1f ms  %8.1f MB = %.2f x the file (read and Yes together)\n", y,
                median(yesPeak) / 1048576.0, median(yesPeak) / static_cast<double>(size));
    std::printf("  Yes / read    %8.2f x   (goal: at most 3 x the read's time, 2 x the file's "
                "size in memory)\n",
                y / r);
}

// The time from starting the launcher over the prefix to its window's first paint, with the
// question answered as told; -1 when it did not paint.
double windowMs(const QString& prefix, const QString& home, bool yes) {
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("BGATE_UNATTENDED"),
               yes ? QStringLiteral("yes") : QStringLiteral("no"));
    launcher.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    launcher.start(QCoreApplication::applicationDirPath() + QStringLiteral("/startup_wine"), {});
    QByteArray out;
    while (!out.contains("painted") && launcher.waitForReadyRead(20000))
        out += launcher.readAllStandardOutput();
    const double ms = clock.nsecsElapsed() / 1e6;
    launcher.waitForFinished(20000);
    return out.contains("painted") ? ms : -1;
}

// Start-up with the game's wineserver running for a prefix made by wineboot, with the entries
// outdated before each round: the launcher's whole start-up to its window answered No and Yes,
// and the registry work alone (the check, and the check with the rewrite).
void runningServer() {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto wine = [&](const QString& program, const QStringList& args) {
        return runWine(prefix, program, args, 300).code == 0;
    };
    if (!wine(QStringLiteral("wineboot"), {QStringLiteral("-i")})) {
        std::printf("\nno running-server figures: wineboot failed\n");
        return;
    }
    wine(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    // A persistent server, as while the game runs.
    wine(QStringLiteral("wineserver"), {QStringLiteral("-p")});
    QDeadlineTimer deadline(20000);
    while (!reg::wineServerRunning(prefix) && !deadline.hasExpired())
        QThread::msleep(50);
    const QString standard =
        QStringLiteral("HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\List Servers");
    const QString holidayHare = QStringLiteral(
        "HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List Servers");
    wineRegAdd(prefix,
               QStringLiteral("HKCU\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\Game"),
               QStringLiteral("NetServerName"), QStringLiteral("Bench"));
    const auto outdate = [&] {
        wineRegAdd(prefix, standard, QStringLiteral("000"), QStringLiteral("old.example"));
        wineRegAdd(prefix, holidayHare, QStringLiteral("000"), QStringLiteral("old.example"));
    };
    std::vector<double> noMs, yesMs, yesDoneMs, noWindow, yesWindow;
    for (int round = 0; round < 9; ++round) {
        for (const bool yes : {false, true}) {
            outdate();
            (yes ? yesWindow : noWindow).push_back(windowMs(prefix, home, yes));
            outdate();
            QElapsedTimer clock;
            clock.start();
            reg::WineRegistry registry(prefix);
            reg::modAltReg alt(registry, kPrimary, kSecondary);
            alt.CheckGameRegistry();
            if (!alt.outdated())
                std::fprintf(stderr, "the entries were not outdated\n");
            if (yes)
                alt.UpdateListServerEntries();
            (yes ? yesMs : noMs).push_back(clock.nsecsElapsed() / 1e6);
            // The import ends in the background; the next round starts when it has.
            registry.finishWrites();
            if (yes)
                yesDoneMs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    wine(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    wine(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    std::printf("\nwith the game's wineserver running, median of %zu rounds\n", noMs.size());
    std::printf("  start to window, No    %8.1f ms\n", median(noWindow));
    std::printf("  start to window, Yes   %8.1f ms\n", median(yesWindow));
    std::printf("  Yes / No               %8.2f x   (goal: within 1.5 x)\n",
                median(yesWindow) / median(noWindow));
    std::printf("  registry work, No      %8.1f ms  (the check)\n", median(noMs));
    std::printf("  registry work, Yes     %8.1f ms  (the check, the rewrite started)\n",
                median(yesMs));
    std::printf("  ... the rewrite ended  %8.1f ms  (behind the window)\n", median(yesDoneMs));
    std::printf("  Yes / No               %8.2f x\n", median(yesMs) / median(noMs));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    largeFile();
    runningServer();
    return 0;
}
