// The search for the game in a full-size Wine prefix: a fresh prefix made by wineboot, with the
// game where players put it, deeper in the user's folders, and nowhere (the whole bounded search);
// then nowhere again in a prefix that holds a large install, 4,200 folders of 150 files each.
#include "launch/GameLocation.h"
#include "support/WinePrograms.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> dir;
QString prefix;

// Runs a Wine program for the benchmark's prefix only; what it says goes to standard error.
bool runWine(const QString& program, const QStringList& args) {
    const WineResult r = runWine(prefix, program, args, 300);
    std::fputs(r.output.toLocal8Bit().constData(), stderr);
    return r.code == 0;
}

void place(const QString& relative) {
    for (const QString& old : {QStringLiteral("drive_c/Games"), QStringLiteral("drive_c/users")}) {
        QDirIterator it(prefix + QLatin1Char('/') + old, {QStringLiteral("Jazz2.exe")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::remove(it.next());
    }
    if (relative.isEmpty())
        return;
    const QString path = prefix + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile game(path);
    game.open(QIODevice::WriteOnly);
    game.write(QByteArray(4096, 'x'));
}

void Search(benchmark::State& state, const QString& relative) {
    place(relative);
    const QString expected = relative.isEmpty() ? QString() : prefix + QLatin1Char('/') + relative;
    for (auto _ : state) {
        const QString found = findGameInPrefix(prefix);
        if (found != expected) {
            state.SkipWithError("the search found something else");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}

// 70 folders of 60 folders of 150 files below drive_c/Library: 4,200 folders holding 630,000
// files, more than the search reads. Made once, by the first run that needs it.
bool makeLargeInstall() {
    static const bool made = [] {
        const QString library = prefix + QStringLiteral("/drive_c/Library");
        for (int outer = 0; outer < 70; ++outer) {
            for (int inner = 0; inner < 60; ++inner) {
                const QString folder =
                    library + QStringLiteral("/set%1/part%2").arg(outer).arg(inner);
                if (!QDir().mkpath(folder))
                    return false;
                for (int file = 0; file < 150; ++file) {
                    QFile f(folder + QStringLiteral("/data%1.bin").arg(file));
                    if (!f.open(QIODevice::WriteOnly))
                        return false;
                }
            }
        }
        return true;
    }();
    return made;
}

void SearchLargeInstall(benchmark::State& state) {
    if (!makeLargeInstall()) {
        state.SkipWithError("the large install could not be made");
        return;
    }
    Search(state, QString());
}

} // namespace

int main(int argc, char** argv) {
    // The prefix lives beside the benchmark, not in a shared temporary folder.
    const QString here = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    dir = std::make_unique<QTemporaryDir>(here + QStringLiteral("/prefix-XXXXXX"));
    prefix = dir->filePath(QStringLiteral("prefix"));
    if (!runWine(QStringLiteral("wineboot"), {QStringLiteral("-i")})) {
        std::fprintf(stderr, "wineboot failed\n");
        return 1;
    }
    runWine(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    int folders = 0, all = 0;
    for (QDirIterator it(prefix + QStringLiteral("/drive_c"), QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++all;
    for (QDirIterator it(prefix + QStringLiteral("/drive_c"), QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        if (!it.next().contains(QStringLiteral("/drive_c/windows")))
            ++folders;
    }
    std::printf("prefix: %d folders in drive_c, %d of them outside windows\n", all, folders);

    const QString user = QDir(prefix + QStringLiteral("/drive_c/users"))
                             .entryList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                             .value(0, QStringLiteral("me"));
    benchmark::RegisterBenchmark("GameSearch/drive_c/Games/Jazz2", Search,
                                 QStringLiteral("drive_c/Games/Jazz2/Jazz2.exe"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GameSearch/users/Desktop/Jazz2", Search,
                                 QStringLiteral("drive_c/users/") + user +
                                     QStringLiteral("/Desktop/Jazz2/Jazz2.exe"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GameSearch/nowhere", Search, QString())
        ->Unit(benchmark::kMillisecond);
    // Last, since the files it adds stay in the prefix.
    benchmark::RegisterBenchmark("GameSearch/nowhere/4200-folders-630000-files", SearchLargeInstall)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runWine(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    return 0;
}
