#pragma once
// Time a process has spent on a processor, in seconds: the scheduler's own count, summed over
// its threads (the tick-sampled utime and stime are too coarse for a program that wakes in step
// with the clock tick).
#include <QDir>
#include <QString>

#include <fstream>

inline double cpuSecondsOf(qint64 pid) {
    double seconds = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream file((tasks + u'/' + task + QStringLiteral("/schedstat")).toStdString());
        double nanoseconds = 0;
        if (file >> nanoseconds)
            seconds += nanoseconds / 1e9;
    }
    return seconds;
}
