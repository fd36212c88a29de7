/*
 * Installed as an event filter on a window, the probe acts on the first paint event before the
 * window handles it, then lets the event pass. The quit it queues ends the application's event
 * loop.
 */
#pragma once
// Ends a start-up measurement at a window's first paint: prints the resident memory at that
// moment as "painted <kB>" and quits.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QObject>

#include <cstdio>

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Quitting is only queued, so further paints can still arrive; the flag keeps the output
        // to one line.
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf("painted %ld\n", residentKiB());
            if (qEnvironmentVariableIsSet("BGATE_BENCH_SMAPS")) {
                QFile f(QStringLiteral("/proc/self/smaps"));
                f.open(QIODevice::ReadOnly);
                QFile out(qEnvironmentVariable("BGATE_BENCH_SMAPS"));
                out.open(QIODevice::WriteOnly);
                out.write(f.readAll());
            }
            // Piped output is buffered, and the parent process stops its clock when this line
            // arrives.
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static long residentKiB() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        // "VmRSS:   51234 kB" gives 51234.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1;
    }
    bool m_done = false;
};
