#pragma once
// The log of the recording runner (tests/fakes/runner), the file named by BGATE_RUNNER_LOG:
// one argument a line, each run closed by a line "--end--". Qt Core only, so that tests of the
// whole program use it as well as the window tests.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <vector>

class RunnerLog {
public:
    explicit RunnerLog(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The argument lists of the runs recorded so far; a run not yet closed is not one.
    std::vector<QStringList> runs() const {
        std::vector<QStringList> result;
        QFile log(m_path);
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return result;
        QStringList current;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line == "--end--") {
                result.push_back(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current << QString::fromLocal8Bit(line);
            }
        }
        return result;
    }

    // The runs, once `count` have arrived or after `timeoutMs`; events are handled meanwhile.
    std::vector<QStringList> awaitRuns(size_t count, int timeoutMs = 10000) const {
        QDeadlineTimer deadline(timeoutMs);
        std::vector<QStringList> result = runs();
        while (result.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
            result = runs();
        }
        return result;
    }

private:
    QString m_path;
};
