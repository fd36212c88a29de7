#pragma once
// Runs the event loop until the condition holds or the deadline passes.
#include <QDeadlineTimer>
#include <QTest>

template <class Condition> bool waitFor(Condition condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(2);
    }
    return true;
}
