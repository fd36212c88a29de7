// A start and a shutdown on a store of about 107 MB (a store some other tool filled with
// thousands of its own keys): the launcher's reads of its settings and options, then the save.
// The store is read once per start, whatever its size, and the save costs about one more pass.
#include "settings/LauncherSettings.h"
#include "settings/SettingsStore.h"
#include "shell/Options.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QByteArray bigStore() {
    QByteArray bytes = "; a store other tools wrote to\n[Settings]\nPrimaryListServer=127.0.0.9\n"
                       "[Options]\nServerName=Bob \\\"the\\\" Rabbit\nTSF=0\n\n[History]\n";
    const QByteArray tail = "=\"opened C:\\\\Games\\\\Jazz2\\\\level, with a comment\" ; note\n";
    for (int i = 0; bytes.size() < 107'000'000; ++i)
        bytes += "Entry" + QByteArray::number(i) + tail;
    return bytes;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void StartAndShutdown(benchmark::State& state) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const QString path = dir.filePath("BGATE/BGATE.conf");
    const QByteArray bytes = bigStore();
    for (auto _ : state) {
        state.PauseTiming();
        QDir().mkpath(dir.filePath("BGATE"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        state.ResumeTiming();
        // What a start reads, in its order, and the save at shutdown.
        benchmark::DoNotOptimize(LauncherSettings::winePrefix());
        benchmark::DoNotOptimize(LauncherSettings::primaryListServer());
        benchmark::DoNotOptimize(LauncherSettings::secondaryListServer());
        Options::Values values = Options::read(QString());
        benchmark::DoNotOptimize(LauncherSettings::webSite());
        values.serverName = QStringLiteral("Rabbit");
        Options::write(values);
    }
    state.counters["store_MB"] = double(bytes.size()) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}
// The start alone: the store's files read and parsed.
void Start(benchmark::State& state) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QDir().mkpath(dir.filePath("BGATE"));
    QFile file(dir.filePath("BGATE/BGATE.conf"));
    file.open(QIODevice::WriteOnly);
    file.write(bigStore());
    file.close();
    for (auto _ : state) {
        const SettingsStore store;
        benchmark::DoNotOptimize(store.value("Settings", "PrimaryListServer"));
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(Start)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(StartAndShutdown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
