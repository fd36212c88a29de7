#pragma once
// The launcher tests' recording stand-ins: message boxes that record and answer, a game
// starter that records, and the log of the recording runner (tests/fakes/runner).
#include "launch/GameStarter.h"
#include "ui/MessageBoxes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <vector>

// Records every box and answers questions with `answer`.
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Box {
        Icon icon;
        Buttons buttons;
        QString title;
        QString text;
        QWidget* parent = nullptr; // the window the box stands over
        bool parentShown = false;  // whether that window was shown when the box came
    };
    Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title,
                const QString& text) override {
        boxes.push_back({icon, buttons, title, text, parent, parent && parent->isVisible()});
        return buttons == Buttons::Ok ? Answer::Ok : answer;
    }
    std::vector<Box> boxes;
    Answer answer = Answer::No;
};

// Records the starts it is asked for; `succeed` decides their outcome.
class RecordingGameStarter : public GameStarter {
public:
    bool start(const QString& program, const QString& argumentText) override {
        starts.push_back({program, argumentText});
        return succeed;
    }
    struct Start {
        QString program;
        QString arguments;
    };
    std::vector<Start> starts;
    bool succeed = true;
};

// The runs that the recording runner wrote to its log (the file named by BGATE_RUNNER_LOG):
// one argument a line, each run closed by a line "--end--".
class RunnerLog {
public:
    explicit RunnerLog(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    // The argument lists of the runs recorded so far, waiting until `count` have arrived.
    std::vector<QStringList> runs(size_t count) const {
        std::vector<QStringList> result;
        QDeadlineTimer deadline(10000);
        do {
            result.clear();
            QFile log(path_);
            if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
                QStringList current;
                for (const QByteArray& line : log.readAll().split('\n')) {
                    if (line == "--end--") {
                        result.push_back(current);
                        current.clear();
                    } else if (!line.isEmpty()) {
                        current << QString::fromLocal8Bit(line);
                    }
                }
            }
            if (result.size() >= count)
                break;
            QTest::qWait(20);
        } while (!deadline.hasExpired());
        return result;
    }

private:
    QString path_;
};
