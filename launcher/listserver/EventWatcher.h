#pragma once
// Hands the events of the objects it is installed on to a function; true from the function
// stops the event.
#include <QObject>
#include <functional>

class EventWatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    EventWatcher(Handler handler, QObject* parent)
        : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};
