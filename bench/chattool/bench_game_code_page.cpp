// What judging a game's code page costs, which the tool does once for each game it finds: one
// short-lived child of this binary, which links what the chat tool links, asks the C library for
// the locale of the game's variables.
#include "codepage/WineCodePage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_GameCodePage(benchmark::State& state) {
    const std::string environment = std::string("HOME=/home/player") + '\0' + "LANG=C.UTF-8" +
                                    '\0' + "LC_ALL=pl_PL.UTF-8" + '\0';
    const codepage::LocaleVariables game = codepage::localeVariablesIn(environment);
    for (auto _ : state) {
        benchmark::DoNotOptimize(codepage::wineAnsiCodePage(game));
    }
}
BENCHMARK(BM_GameCodePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
