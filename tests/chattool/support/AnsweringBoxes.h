#pragma once
// Answers the chat tool's message boxes: records them and keeps each open for a while with
// the event loop running, as a box waiting for the player would.
#include "window/ChatMessageBoxes.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class AnsweringBoxes : public glimmer::ChatMessageBoxes {
public:
    void show(QWidget*, const QString& title, const QString& text) override {
        shown.emplace_back(title, text);
        ++open;
        mostOpenAtOnce = std::max(mostOpenAtOnce, open);
        QEventLoop loop;
        QTimer::singleShot(holdMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (whenShown) {
            whenShown();
        }
        --open;
    }

    int count(const QString& text) const {
        return static_cast<int>(std::count_if(shown.begin(), shown.end(),
                                              [&](const auto& box) { return box.second == text; }));
    }

    int holdMs = 30;
    std::function<void()> whenShown;
    std::vector<std::pair<QString, QString>> shown;
    int open = 0;
    int mostOpenAtOnce = 0;
};
