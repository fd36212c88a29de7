// Processor use of the chat tool over 10 s beside the fake game, as a share of one core, next to
// an empty Qt program with the same two timers measured in the same run:
// 1. Form1 in this process with the switch on and its real timers;
// 2. the glimmerchat program switched on with a click on "Set Glimmer to On" (on an X display,
//    through xdotool), with the time a typed line takes to come back accented in the game;
// 3. the empty program with a 10 ms read timer beside the program over the same seconds, then
//    alone with a 10 ms read timer and with a 1 ms precise one;
// 4. the program refused the game's memory, through its helper, against the game under Wine.
#include "CpuTime.h"
#include "bench_helper.h"
#include "chattool/support/FakeChatGame.h"
#include "game/GameAccess.h"
#include "window/Form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSeconds = 10;

class CountingBoxes : public glimmer::ChatMessageBoxes {
public:
    void show(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
};

bool isAccented(const std::string& line) {
    // "hello" with its e and o replaced; h and l are never touched.
    return line.size() == 5 && line[0] == 'h' && line[1] != 'e' && line[4] != 'o';
}

// Share of one core that each running process takes over the same measuring time, so that what
// else the machine does weighs on all of them alike.
std::vector<double> measure(const std::vector<const QProcess*>& processes) {
    std::vector<double> before;
    for (const QProcess* process : processes) {
        before.push_back(cpuSecondsOf(process->processId()));
    }
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(kSeconds);
    const double elapsed = wall.elapsed() / 1000.0;
    std::vector<double> shares;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        shares.push_back(100 * (cpuSecondsOf(processes[i]->processId()) - before[i]) / elapsed);
    }
    return shares;
}

// The empty program with a read timer of the given milliseconds, started and past its start-up.
bool startEmpty(QProcess& empty, const QProcessEnvironment& environment,
                const QStringList& arguments) {
    empty.setProcessEnvironment(environment);
    empty.start(EMPTY_PROGRAM_PATH, arguments);
    return empty.waitForStarted();
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// Clicks the first item of the tool's list, "Set Glimmer to On".
bool switchOn(qint64 pid) {
    QProcess search;
    for (int i = 0; i < 50; ++i) {
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(pid)});
        search.waitForFinished(5000);
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
        if (!window.isEmpty()) {
            const QString id = window.split(u'\n').last();
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                        QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("click"),
                        QStringLiteral("1")});
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kTickTimes) {
        return timeTicks();
    }
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeChatGame game;
    if (!game.running()) {
        return 1;
    }
    game.put(0, std::string("hello there, glimmer\0", 21));

    {
        auto access = glimmer::makeGameAccess();
        glimmer::RunGenerator random;
        CountingBoxes boxes;
        QTemporaryDir directory;
        glimmer::Form1 form(*access, boxes, random, directory.path());
        if (form.Form_Load()) {
            return 1;
        }
        form.List1->setCurrentRow(0);
        int reads = 0;
        QObject::connect(form.Timer1, &QTimer::timeout, [&] { ++reads; });
        QTimer::singleShot(kSeconds * 1000, &app, &QCoreApplication::quit);
        const double before = cpuSecondsOf(QCoreApplication::applicationPid());
        QElapsedTimer wall;
        wall.start();
        QApplication::exec();
        const double used = cpuSecondsOf(QCoreApplication::applicationPid()) - before;
        const double elapsed = wall.elapsed() / 1000.0;
        std::printf("Form1 in process, switch on: %.2f%% of one core over %.1f s, %d read ticks "
                    "(%.0f per second), line now \"%s\"\n",
                    100 * used / elapsed, elapsed, reads, reads / elapsed, game.line().c_str());
    }

    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(GLIMMERCHAT_PATH, {});
    if (!tool.waitForStarted()) {
        return 1;
    }
    QThread::sleep(1); // past start-up
    bool on = false;
    long slowestMs = -1;
    if (display && switchOn(tool.processId())) {
        // The line the player types comes back accented within the write-back tick.
        for (int i = 0; i < 5; ++i) {
            game.put(0, std::string("hello\0", 6));
            QElapsedTimer typed;
            typed.start();
            while (!isAccented(game.line()) && typed.elapsed() < 3000) {
                QThread::msleep(1);
            }
            slowestMs =
                std::max<long>(slowestMs, isAccented(game.line()) ? typed.elapsed() : 99999);
        }
        on = slowestMs <= 3000;
        game.put(0, std::string("hello there, glimmer\0", 21));
    }
    // The empty program with the tool's 10 ms read timer runs beside it over the same seconds.
    QProcess beside;
    if (!startEmpty(beside, environment, {QStringLiteral("10")})) {
        return 1;
    }
    QThread::sleep(1);
    const std::vector<double> shares = measure({&tool, &beside});
    const double toolShare = shares[0];
    std::printf("glimmerchat program, switch %s: %.2f%% of one core over %d s", on ? "on" : "off",
                toolShare, kSeconds);
    if (on) {
        std::printf(", typed line accented in the game after at most %ld ms (5 lines), line now "
                    "\"%s\"\n",
                    slowestMs, game.line().c_str());
    } else {
        std::printf(" (%s)\n", display ? "the click on \"Set Glimmer to On\" did not take"
                                       : "no X display to click the switch on");
    }
    std::printf("empty program beside it over the same %d s, 10 ms coarse read timer: %.2f%% of "
                "one core; the tool takes %+.2f points more\n",
                kSeconds, shares[1], toolShare - shares[1]);
    tool.kill();
    tool.waitForFinished();
    beside.kill();
    beside.waitForFinished();

    for (const QStringList& arguments :
         {QStringList{QStringLiteral("10")},
          QStringList{QStringLiteral("1"), QStringLiteral("precise")}}) {
        QProcess empty;
        if (!startEmpty(empty, environment, arguments)) {
            return 1;
        }
        QThread::sleep(1);
        const double share = measure({&empty})[0];
        std::printf("empty program, %s ms %s read timer: %.2f%% of one core over %d s\n",
                    qPrintable(arguments[0]), arguments.size() > 1 ? "precise" : "coarse", share,
                    kSeconds);
        empty.kill();
        empty.waitForFinished();
    }
    // The tool takes the first game it finds: the fake one here gives way to the one under Wine.
    game.stop();
    const bool helper = !display || benchThroughTheHelper(environment, argv[0]);
    return (on || !display) && helper ? 0 : 1;
}
