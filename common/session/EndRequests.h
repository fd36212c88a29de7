#pragma once
// Ends a program as the closing of its window does when it is asked to end from outside: by
// SIGTERM (a logout, a shutdown, a kill) or SIGHUP (its terminal closed) on Unix, and by the
// application's quit that the platform or the session manager asks for. The request is taken
// on the event loop: the signal handler only writes a byte to a pipe.
#include <QObject>

#include <functional>

class QSocketNotifier;

class EndRequests : public QObject {
public:
    // close: closes the program's window, on the event loop. lastWord: what must still happen
    // when the process is ended by exit() without its event loop returning, as the platform
    // ends it once the connection to its X display is lost; it must not touch the display. At
    // most one at a time in a process.
    explicit EndRequests(std::function<void()> close, std::function<void()> lastWord = {});
    ~EndRequests() override;

private:
    void requested();

    std::function<void()> m_close;
    QSocketNotifier* m_notifier = nullptr;
};
