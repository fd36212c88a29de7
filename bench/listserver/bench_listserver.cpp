// Cutting and parsing a list server reply, next to a plain memchr scan of the same bytes.
#include "listserver/ServerEntry.h"
#include "listserver/modParseString.h"
#include "text/CodePage.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// A reply of realistic lines: mostly public games of several kinds, some private, some listed
// by the launcher.
QByteArray makeReply(int lines) {
    static const char* const kinds[] = {"ctf", "battle", "treasure", "unknown"};
    QByteArray reply;
    reply.reserve(qsizetype(lines) * 72);
    for (int i = 0; i < lines; ++i) {
        const char* kind = kinds[i % 4];
        reply += "192.0.2." + QByteArray::number(i % 250) + ":10052 local " +
                 (i % 10 == 9 ? "private " : "public ") + kind + " 1.2" +
                 QByteArray::number(i % 5) + "   " + QByteArray::number(i % 97) + ":0" +
                 QByteArray::number(i % 10) + " [" + QByteArray::number(i % 17) +
                 "/16] |S|erver number " + QByteArray::number(i) + (i % 4 == 3 ? "  Race" : "") +
                 "\r\n";
    }
    return reply;
}

void BM_SplitAndParse(benchmark::State& state) {
    const QByteArray bytes = makeReply(int(state.range(0)));
    // Converted before the loop, so the timing covers only the split and the parse.
    const QString reply = fromAnsi(bytes);
    for (auto _ : state) {
        // A new list in each iteration, so its allocations are part of the measured cost.
        QList<QString> lines;
        const int count = SplitText(reply, lines, u"\r\n");
        int shown = 0;
        for (const QString& line : lines)
            shown += AddServerEntry(line, false).has_value();
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(shown);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["lines"] = double(state.range(0));
    // The rate flag scales the line count by the iterations and divides by the time; the invert
    // flag turns that into seconds per line. 26,623 lines in 26.623 ms would give 1e-6.
    state.counters["ns_per_line"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_SplitOnly(benchmark::State& state) {
    const QString reply = fromAnsi(makeReply(int(state.range(0))));
    for (auto _ : state) {
        QList<QString> lines;
        benchmark::DoNotOptimize(SplitText(reply, lines, u"\r\n"));
    }
    // QString::size counts UTF-16 units, so this rate is in characters, where the other two
    // benchmarks count the bytes of the reply.
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void BM_MemchrScan(benchmark::State& state) {
    const QByteArray bytes = makeReply(int(state.range(0)));
    for (auto _ : state) {
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        int lines = 0;
        // After the last line p equals end, so memchr gets a length of 0, returns null and ends
        // the loop.
        while (const void* hit = std::memchr(p, '\n', size_t(end - p))) {
            ++lines;
            p = static_cast<const char*>(hit) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

constexpr int kLargestList = 26623;

} // namespace

// The sizes are 26,623, 266,230 and 2,662,300 lines; a time per line that stays level across them
// means the work grows linearly.
BENCHMARK(BM_SplitAndParse)
    ->Arg(kLargestList)
    ->Arg(kLargestList * 10)
    ->Arg(kLargestList * 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitOnly)
    ->Arg(kLargestList)
    ->Arg(kLargestList * 10)
    ->Arg(kLargestList * 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrScan)
    ->Arg(kLargestList)
    ->Arg(kLargestList * 10)
    ->Arg(kLargestList * 100)
    ->Unit(benchmark::kMillisecond);
