// Requests to end from outside, taken on the event loop: signals and the application's quit.
#include "session/EndRequests.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace {

TEST(EndRequests, TheApplicationsQuitClosesTheWindowFirst) {
    int closed = 0;
    const EndRequests ending([&] { ++closed; });
    // Another part of the program (a session manager's end) quits the application.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_EQ(closed, 1);
}

#ifndef Q_OS_WIN
int g_ownHandlerRuns = 0;
extern "C" void ownHandler(int) {
    ++g_ownHandlerRuns;
}

TEST(EndRequests, SigtermAndSighupCloseOnTheEventLoop) {
    for (const int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        int closed = 0;
        const EndRequests ending([&] { ++closed; });
        ::raise(number);
        // Not from inside the handler: only once the event loop runs.
        EXPECT_EQ(closed, 0);
        QTRY_COMPARE_WITH_TIMEOUT(closed, 1, 10000);
        ::raise(number); // a second request closes again, which a closed window passes over
        QTRY_COMPARE_WITH_TIMEOUT(closed, 2, 10000);
    }
}

TEST(EndRequests, ASignalIgnoredAtTheStartStaysIgnoredAndHandlersComeBackAfter) {
    struct sigaction ignore {
    }, own{}, was{};
    ignore.sa_handler = SIG_IGN;
    own.sa_handler = ownHandler;
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &was), 0); // started under nohup
    ASSERT_EQ(::sigaction(SIGTERM, &own, nullptr), 0);
    int closed = 0;
    {
        const EndRequests ending([&] { ++closed; });
        ::raise(SIGHUP);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        EXPECT_EQ(closed, 0);
    }
    // Once it is gone, the program's earlier handlers are back.
    g_ownHandlerRuns = 0;
    ::raise(SIGTERM);
    EXPECT_EQ(g_ownHandlerRuns, 1);
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, &was, nullptr);
    ::signal(SIGTERM, SIG_DFL);
}
#endif

} // namespace
