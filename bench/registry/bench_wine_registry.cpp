// The start-up work on a Wine prefix of a real size: a system.reg of about 40,000 lines.
#include "registry/WineRegFile.h"
#include "registry/WineRegistry.h"
#include "registry/modAltReg.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A registry as big as a fresh 64-bit prefix's, with the game's keys holding old entries.
QByteArray bigSystemReg() {
    QByteArray bytes =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n";
    for (int i = 0; i < 11000; ++i) {
        bytes +=
            "\n[Software\\\\Classes\\\\CLSID\\\\{" + QByteArray::number(i).rightJustified(8, '0') +
            "-0000-0000-C000-000000000046}\\\\InprocServer32] 1700000000\n#time=1da0a6f1e0b3c00\n"
            "@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n\"ThreadingModel\"=\"Both\"\n";
    }
    bytes += "\n[Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz Jackrabbit 2\\\\1.23\\\\List "
             "Servers] 1700000000\n"
             "#time=1da0a6f1e0b3c00\n\"000\"=\"old.example\"\n\"001\"=\"older.example\"\n";
    return bytes;
}

struct Prefix {
    QTemporaryDir dir;
    QByteArray system = bigSystemReg();
    Prefix() {
        reset();
        QFile user(dir.filePath("user.reg"));
        user.open(QIODevice::WriteOnly);
        user.write("WINE REGISTRY Version 2\n\n#arch=win64\n\n[Software\\\\Epic MegaGames\\\\Jazz "
                   "Jackrabbit 2\\\\1.23\\\\Game] 1\n"
                   "\"NetServerName\"=\"Bench\"\n");
    }
    void reset() {
        QFile f(dir.filePath("system.reg"));
        f.open(QIODevice::WriteOnly);
        f.write(system);
    }
};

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
        wine.setServerCheck([](const QString&) { return false; });
        reg::modAltReg alt(wine, "list.jj2.plus", "list.digiex.net");
        benchmark::DoNotOptimize(alt.CheckGameRegistry());
    }
    state.counters["system.reg bytes"] = static_cast<double>(prefix.system.size());
}
BENCHMARK(CheckGameRegistry)->Unit(benchmark::kMillisecond);

void UpdateListServerEntries(benchmark::State& state) {
    Prefix prefix;
    reg::WineRegistry wine(prefix.dir.path());
    wine.setServerCheck([](const QString&) { return false; });
    for (auto _ : state) {
        state.PauseTiming();
        prefix.reset();
        reg::modAltReg alt(wine, "list.jj2.plus", "list.digiex.net");
        alt.CheckGameRegistry();
        state.ResumeTiming();
        alt.UpdateListServerEntries();
    }
}
BENCHMARK(UpdateListServerEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
