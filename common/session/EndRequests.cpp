#include "session/EndRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <iterator>
#include <utility>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Armed while an EndRequests lives; runs at most once, from exit().
std::function<void()>* g_lastWord = nullptr;

void sayLastWord() {
    if (std::function<void()>* lastWord = std::exchange(g_lastWord, nullptr))
        (*lastWord)();
}

#ifndef Q_OS_WIN
constexpr int kSignals[] = {SIGTERM, SIGHUP};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(kSignals)];
bool g_caught[std::size(kSignals)] = {};

extern "C" void onEndSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
#endif

} // namespace

EndRequests::EndRequests(std::function<void()> close, std::function<void()> lastWord)
    : m_close(std::move(close)) {
    // Whatever ends the event loop (the session manager's quit among others) closes the window
    // first; the window's own close comes back here too and then finds it closed.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { m_close(); });
    if (lastWord) {
        static bool registered = false;
        if (!std::exchange(registered, true))
            std::atexit(sayLastWord);
        g_lastWord = new std::function<void()>(std::move(lastWord));
    }
#ifndef Q_OS_WIN
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndRequests::requested);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) == 0 &&
            g_previous[i].sa_handler != SIG_IGN)
            g_caught[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
#endif
}

EndRequests::~EndRequests() {
    delete std::exchange(g_lastWord, nullptr);
#ifndef Q_OS_WIN
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (std::exchange(g_caught[i], false))
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    delete std::exchange(m_notifier, nullptr);
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(std::exchange(end, -1));
    }
#endif
}

void EndRequests::requested() {
#ifndef Q_OS_WIN
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    m_close();
    // A window closed inside a message box's loop leaves the box: the program ends all the same.
    QCoreApplication::quit();
}
