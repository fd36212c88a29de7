/*
 * Measures what the chat tool costs when it reaches a 32-bit game under Wine through its helper,
 * and prints the shares. benchThroughTheHelper samples the wineserver with the game alone, then
 * tool, helper, wineserver and an empty program together, and last starts this same binary twice
 * more to time read ticks. Those children run timeTicks, and the one number they print is what the
 * parent parses. In a build without the helper or the 32-bit game, stubs stand in: the measure
 * passes as skipped, the timing child fails.
 */
#include "bench_helper.h"
#include "CpuTime.h"

#ifdef BGATE_NO_HELPER_RUN
#include <cstdio>

int timeTicks() {
    return 1;
}

bool benchThroughTheHelper(const QProcessEnvironment&, const char*) {
    std::printf("through the helper: skipped, built without the helper or the 32-bit game\n");
    return true;
}
#else
#include "game/ChatLine.h"
#include "game/LinuxGameAccess.h"
#include "proc/WineServers.h"
#include "support/WineGame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

constexpr int kSeconds = 10;
constexpr int kTicks = 2000;

// Shares of one core that each process takes over the same seconds.
std::vector<double> measure(const std::vector<qint64>& pids) {
    std::vector<double> before;
    for (qint64 pid : pids)
        before.push_back(cpuSecondsOf(pid));
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(kSeconds);
    // The sleep may overrun, so the measured time is the divisor: 0.5 s of processor time gained
    // over 10.0 s gives 5.
    const double elapsed = wall.elapsed() / 1000.0;
    std::vector<double> shares;
    for (std::size_t i = 0; i < pids.size(); ++i)
        shares.push_back(100 * (cpuSecondsOf(pids[i]) - before[i]) / elapsed);
    return shares;
}

// The tool's child process: its helper.
qint64 childOf(qint64 parent) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // The name in brackets may itself hold spaces or brackets, so fields count from the last
        // one. In "42 (a b) S 7" the rest is "S 7", and field 1 is the parent, 7. Entries of /proc
        // that are not processes fail the test on close.
        const qsizetype close = stat.lastIndexOf(')');
        if (close > 0 && stat.mid(close + 2).split(' ').value(1).toLongLong() == parent)
            return pid.toLongLong();
    }
    return 0;
}

QString clickOn(qint64 pid) {
    for (int i = 0; i < 100; ++i) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(pid)});
        search.waitForFinished(5000);
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
        if (!window.isEmpty()) {
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("--window"),
                               window.split(u'\n').last(), QStringLiteral("40"),
                               QStringLiteral("30"), QStringLiteral("click"), QStringLiteral("1")});
            // Tells only that a window was found; whether the click took shows later, when the
            // typed line comes back accented.
            return window;
        }
        QThread::msleep(100);
    }
    return {};
}

// The mean time of one read tick (open and read of the line) in a child of this program,
// with the refusal preloaded or not; negative when it did not run.
double tickMicroseconds(const char* self, const QProcessEnvironment& environment, bool refused) {
    QProcessEnvironment env = environment;
    // Set in the child's copy of the environment, so this program itself runs without the refusal.
    if (refused)
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REFUSAL_LIBRARY));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QString::fromLocal8Bit(self), {QLatin1String(kTickTimes)});
    if (!child.waitForFinished(120000))
        return -1;
    // A child that fails prints nothing, and empty text does not parse, so its failure ends as -1
    // too.
    bool ok = false;
    const double value = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? value : -1;
}

} // namespace

int timeTicks() {
    glimmer::LinuxGameAccess access(glimmer::HelperChoice{GLIMMER_HELPER_PATH, {}});
    // Past the helper's start: a read gives the line.
    bool ready = false;
    // Up to 3000 tries with 10 ms pauses, about 30 s. The process is touched only once the status
    // says Opened.
    for (int i = 0; i < 3000 && !ready; ++i) {
        glimmer::GameOpening opening = access.open();
        char byte = 0;
        ready = opening.status == glimmer::GameOpening::Status::Opened &&
                opening.process->read(glimmer::ChatLineAddress, &byte, 1);
        if (!ready)
            QThread::msleep(10);
    }
    if (!ready)
        return 1;
    std::size_t length = 0;
    // The clock starts after the first good read, which keeps the helper's start out of the mean.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) {
        glimmer::GameOpening opening = access.open();
        if (opening.status != glimmer::GameOpening::Status::Opened)
            return 1;
        length += glimmer::readChatLine(*opening.process).size();
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // If every read gave an empty line, -1 goes out instead of a time, and the caller counts that
    // as failed. Otherwise 50,000 us over 2,000 ticks prints 25.00.
    std::printf("%.2f\n", length > 0 ? us / kTicks : -1.0);
    return 0;
}

bool benchThroughTheHelper(const QProcessEnvironment& environment, const char* self) {
    if (!haveWine32()) {
        std::printf("through the helper: skipped, wine32 is not installed\n");
        return true;
    }
    QTemporaryDir work;
    WineGame game(work.path());
    const QString booted = game.boot(QStringLiteral(FAKE_GAME32));
    if (!booted.isEmpty() ||
        !game.start(QStringLiteral("/usr/lib/wine/wine"), wineEnvironment(game.prefix))) {
        std::printf("through the helper: the game did not start under Wine %s\n",
                    qPrintable(booted));
        return false;
    }
    const auto servers = proc::wineServersOf(proc::wineServerLeaf(game.prefix.toStdString()));
    // With more than one server it would be unclear whose time to count.
    if (servers.size() != 1)
        return false;
    const qint64 server = servers.front().pid;
    QThread::sleep(1);
    // Must come before the tool starts: this is the baseline subtracted from the server's later
    // share.
    const double serverAlone = measure({server})[0];

    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REFUSAL_LIBRARY));
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.setStandardErrorFile(work.filePath(QStringLiteral("glimmerchat.log")));
    tool.start(QStringLiteral(GLIMMERCHAT_PATH), {});
    if (!tool.waitForStarted() || clickOn(tool.processId()).isEmpty())
        return false;
    QElapsedTimer typed;
    game.type("hello");
    typed.start();
    const bool accented = game.awaitLine(
        [](const QByteArray& line) { return line.size() == 5 && line[1] != 'e' && line[4] != 'o'; },
        10000);
    const qint64 accentedMs = typed.elapsed();
    // Looked up only after the wait for the accented line, when the helper has had time to start;
    // 0 means no child was found.
    const qint64 helper = childOf(tool.processId());
    QProcess beside;
    beside.setProcessEnvironment(environment);
    beside.start(QStringLiteral(EMPTY_PROGRAM_PATH), {QStringLiteral("10")});
    if (!accented || helper == 0 || !beside.waitForStarted()) {
        std::printf("through the helper: the line was not accented (%s); the tool said: %s\n",
                    game.line().toHex().constData(),
                    readFile(work.filePath(QStringLiteral("glimmerchat.log"))).constData());
        return false;
    }
    QThread::sleep(1);
    const std::vector<double> s = measure({tool.processId(), helper, server, beside.processId()});
    // With tool 1.0, helper 0.5 and the server at 3.0 against 1.0 alone, this gives 3.5.
    const double added = s[0] + s[1] + (s[2] - serverAlone);
    std::printf("glimmerchat refused the game's memory, through its helper in the game's Wine, "
                "switch on: tool %.2f%%, helper %.2f%%, wineserver %.2f%% (%.2f%% with the game "
                "alone) of one core over %d s; typed line accented after %lld ms\n",
                s[0], s[1], s[2], serverAlone, kSeconds, static_cast<long long>(accentedMs));
    std::printf("empty program beside them over the same %d s: %.2f%%; tool, helper and the "
                "wineserver's added time take %+.2f points more (goal: within 1.5)\n",
                kSeconds, s[3], added - s[3]);
    tool.kill();
    tool.waitForFinished();
    beside.kill();
    beside.waitForFinished();

    // The tool is gone by now, so it does not compete with the timing, but the game must still run
    // for both children.
    const double through = tickMicroseconds(self, environment, true);
    const double direct = tickMicroseconds(self, environment, false);
    std::printf("one read tick against the game under Wine: %.1f us through the helper, %.1f us "
                "straight through /proc/PID/mem (mean of %d)\n",
                through, direct, kTicks);
    game.stop();
    runWine(game.prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
    // Only the tick timings decide the result here; missing the printed goal of 1.5 points does
    // not fail the run.
    return through > 0 && direct > 0;
}
#endif
