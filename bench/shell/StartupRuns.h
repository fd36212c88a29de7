#pragma once
// One timed start of a program that prints "painted <KiB>" at its window's first paint (see
// FirstPaint.h): the time from starting it to that line, and its resident memory then.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <vector>

struct StartupRun {
    double ms;
    long kib; // -1: the program printed no paint
};

inline StartupRun runUntilFirstPaint(const QString& program, const QProcessEnvironment& env,
                                     int waitMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    process.waitForReadyRead(waitMs);
    const double ms = clock.nsecsElapsed() / 1e6;
    const QByteArray line = process.readLine().trimmed();
    process.waitForFinished(20000);
    return {ms, line.startsWith("painted ") ? line.mid(8).toLong() : -1};
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
