// One read tick and one write-back tick of Form1 against the fake game, next to the floor: a
// single 57-byte read of the same memory through an already open handle. The "literal" rows
// show what a tick would cost with a /proc scan and 57 one-byte reads each time.
#include "chattool/support/FakeChatGame.h"
#include "game/ChatLine.h"
#include "game/LinuxGameAccess.h"
#include "window/Form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

namespace {

class SilentBoxes : public glimmer::ChatMessageBoxes {
public:
    void show(QWidget*, const QString&, const QString& text) override {
        qFatal("unexpected box: %s", qPrintable(text));
    }
};

FakeChatGame* game;

// The tool's window on the real game access, with what it is made with.
struct Tool {
    glimmer::LinuxGameAccess access;
    glimmer::RunGenerator random;
    SilentBoxes boxes;
    QTemporaryDir directory;
    glimmer::Form1 form{access, boxes, random, directory.path()};
};

void startGame() {
    game->put(0, std::string("Hello, this is what the player types into the chat line.", 56) +
                     std::string(1, '\0'));
}

void BM_Floor_OneRead57Bytes(benchmark::State& state) {
    startGame();
    const std::string path = "/proc/" + std::to_string(game->pid()) + "/mem";
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[glimmer::ChatLineLength];
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(fd, buffer, sizeof buffer, glimmer::ChatLineAddress));
    }
    ::close(fd);
}
BENCHMARK(BM_Floor_OneRead57Bytes);

void BM_ReadTick(benchmark::State& state) {
    startGame();
    Tool tool;
    glimmer::Form1& form = tool.form;
    // 0: switch off; 1: on, with letters typed since the last write-back, accented afresh on
    // every tick; 2: on, with the game's line already accented (what the tool sees between
    // key presses).
    const int mode = static_cast<int>(state.range(0));
    form.List1->setCurrentRow(mode ? 0 : 1);
    if (mode == 2) {
        form.Timer1_Timer();
        form.Effect_Timer();
    }
    for (auto _ : state) {
        form.Timer1_Timer();
    }
    state.SetLabel(mode == 0   ? "switch off"
                   : mode == 1 ? "switch on, fresh letters"
                               : "switch on, line accented");
}
BENCHMARK(BM_ReadTick)->Arg(0)->Arg(1)->Arg(2);

void BM_WriteBackTick57(benchmark::State& state) {
    startGame();
    Tool tool;
    glimmer::Form1& form = tool.form;
    form.Text1->setText(QString(57, QLatin1Char('x')));
    for (auto _ : state) {
        form.Effect_Timer();
    }
}
BENCHMARK(BM_WriteBackTick57);

// Without the two mends: every tick scans /proc and reads one byte per call.
void BM_Literal_ScanAnd57OneByteReads(benchmark::State& state) {
    startGame();
    for (auto _ : state) {
        glimmer::LinuxGameAccess fresh;
        auto opening = fresh.open();
        char byte;
        for (std::size_t i = 0; i < glimmer::ChatLineLength; ++i) {
            opening.process->read(glimmer::ChatLineAddress + i, &byte, 1);
        }
        benchmark::DoNotOptimize(byte);
    }
}
BENCHMARK(BM_Literal_ScanAnd57OneByteReads);

// For comparison only: the system calls of a read tick if the handle stayed open between
// ticks (the check of the process on its kept stat descriptor, then the one read).
void BM_WhatIf_HandleKeptOpen(benchmark::State& state) {
    startGame();
    const std::string proc = "/proc/" + std::to_string(game->pid());
    const int mem = ::open((proc + "/mem").c_str(), O_RDWR);
    const int stat = ::open((proc + "/stat").c_str(), O_RDONLY);
    char buffer[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(stat, buffer, sizeof buffer, 0));
        benchmark::DoNotOptimize(
            ::pread(mem, buffer, glimmer::ChatLineLength, glimmer::ChatLineAddress));
    }
    ::close(stat);
    ::close(mem);
}
BENCHMARK(BM_WhatIf_HandleKeptOpen);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeChatGame fake;
    if (!fake.running()) {
        return 1;
    }
    game = &fake;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
