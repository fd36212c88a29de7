#pragma once
// The launcher tests' recording stand-ins: message boxes that record and answer, a game
// starter that records, and the log of the recording runner that stands in for the game.
#include "launch/GameStarter.h"
#include "support/RunnerLog.h"
#include "ui/MessageBoxes.h"

#include <QString>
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
