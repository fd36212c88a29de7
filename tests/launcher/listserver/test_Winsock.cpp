// The connection component against the fake list server over real loopback sockets.
#include "FakeListServer.h"
#include "listserver/Winsock.h"
#include "support/TestLoopback.h"
#include "text/CodePage.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The addresses of this program's own block.
QHostAddress loopback(int n) {
    // Number 1 is the fake server, 2 is left without a listener so that connections to it are
    // refused, and 3 is the listener that never completes one.
    return testLoopback(kLoopbackWinsock + n);
}

// A fresh server and an unconnected socket for each test. Tests that look at the text connect
// through connectToList; the others call Connect themselves, on port 10057 for the list or 10054
// for a listing.
class WinsockTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<FakeListServer>(loopback(1));
        // A fatal failure in SetUp keeps the test body from running against a server that is not
        // there.
        ASSERT_TRUE(server->start());
    }
    // Connects to the list port; what arrives is gathered in `received`.
    bool connectToList() {
        // Hooked up before connecting, so no arrival is missed. Call this once in a test: a second
        // call would add a second handler.
        QObject::connect(&sock, &Winsock::DataArrival, [this] { received += sock.GetData(); });
        return sock.Connect(server->address().toString(), 10057);
    }

    // Members are destroyed in reverse order, so the socket goes first and the server last.
    std::unique_ptr<FakeListServer> server;
    QString received; // outlives the socket that fills it
    Winsock sock;
};

TEST_F(WinsockTest, GathersAReplyInManyPiecesUntilThePeerCloses) {
    QByteArray reply;
    // Each line ends in two bytes above 0x7F, and pieces of 7 bytes cut the lines at changing
    // places.
    for (int i = 0; i < 300; ++i)
        reply += "line " + QByteArray::number(i) + " \xe9\x80\r\n";
    FakeListServer::ListBehaviour behaviour;
    behaviour.reply = reply;
    behaviour.pieceSize = 7;
    behaviour.pieceDelayMs = 0;
    server->setListBehaviour(behaviour);

    QSignalSpy closed(&sock, &Winsock::Closed);
    QSignalSpy errors(&sock, &Winsock::Error);
    ASSERT_TRUE(connectToList());
    ASSERT_TRUE(closed.wait(10000));
    EXPECT_EQ(received, fromAnsi(reply));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
    // the two conversions apart.
    EXPECT_TRUE(received.contains(QChar(0x20ac)));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(sock.state(), Winsock::State::PeerClosed);
    EXPECT_TRUE(server->bytesReceivedOnList().isEmpty());
}

// Qt itself reads a reset as an orderly close ("The remote host closed the connection"); the
// component tells them apart, so that a reset is the error it is.
TEST_F(WinsockTest, APeerThatResetsIsTheErrorEventAfterItsData) {
    FakeListServer::ListBehaviour behaviour;
    behaviour.reply = "partial\r\n";
    behaviour.resetAfterReply = true;
    server->setListBehaviour(behaviour);
    QSignalSpy closed(&sock, &Winsock::Closed);
    QSignalSpy errors(&sock, &Winsock::Error);
    ASSERT_TRUE(connectToList());
    ASSERT_TRUE(errors.wait(10000));
    // The Windows Sockets number for a reset connection. The listing port used in other tests has
    // the same value by coincidence.
    EXPECT_EQ(errors.at(0).at(0).value<qint16>(), 10054);
    EXPECT_EQ(errors.at(0).at(1).toString(), "Connection reset by the peer");
    EXPECT_EQ(received, "partial\r\n");
    // Time for a Closed or a second Error to turn up; the reset must be reported once and in one
    // way.
    QTest::qWait(100);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(sock.state(), Winsock::State::Failed);
    sock.Close();
    EXPECT_TRUE(sock.Connect(server->address().toString(), 10057)); // usable again
}

TEST_F(WinsockTest, ConnectFailsAtOnceUntilClosed) {
    server->setListReply("x\r\n");
    QSignalSpy closed(&sock, &Winsock::Closed);
    ASSERT_TRUE(sock.Connect(server->address().toString(), 10057));
    EXPECT_FALSE(sock.Connect(server->address().toString(), 10057)); // connecting
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_FALSE(sock.Connect(server->address().toString(), 10057)); // closed by the peer
    sock.Close();
    EXPECT_EQ(sock.state(), Winsock::State::Closed);
    EXPECT_TRUE(sock.Connect(server->address().toString(), 10057));
    // wait() needs a new emission, so the Closed of the first connection does not satisfy it.
    ASSERT_TRUE(closed.wait(5000));
    // Four calls of Connect succeeded or failed in turn, and the two that returned false never
    // reached the server.
    EXPECT_EQ(server->listConnections(), 2);
}

TEST_F(WinsockTest, SendsIntegersLittleEndianAndTextInWindows1252) {
    QSignalSpy connected(&sock, &Winsock::Connected);
    QSignalSpy data(server.get(), &FakeListServer::listingDataReceived);
    EXPECT_FALSE(sock.SendData(quint16(1))); // nothing to send on before connecting
    ASSERT_TRUE(sock.Connect(server->address().toString(), 10054));
    ASSERT_TRUE(connected.wait(5000));
    // 10052 is 0x2744, so the low byte 44 goes out first and 27 after it.
    EXPECT_TRUE(sock.SendData(quint16(10052)));
    // The appended zero character is sent as a byte of its own; it is the 0 in the expected text.
    EXPECT_TRUE(sock.SendData(QString::fromUtf16(u"Caf\u00e9 \u20ac") + QChar(0)));
    EXPECT_TRUE(sock.SendData(quint16(0x0102)));
    // The literal is in two parts because a hex escape takes every hex digit after it, and the C
    // and a of Caf would join \x27. The length is given because of the zero byte inside: 2 + 6 + 1
    // + 2 = 11.
    const QByteArray expected("\x44\x27"
                              "Caf\xe9 \x80\0\x02\x01",
                              11);
    QTRY_COMPARE_WITH_TIMEOUT(server->listings().value(0).received, expected, 5000);
}

struct FailureCase {
    const char* what;
    QString host;
    quint16 port;
    // The Windows Sockets error number, read from the signal as a qint16, so it must fit in one.
    int number;
};

class WinsockFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WinsockFailure, IsTheErrorEventAndKeepsTheComponentBusy) {
    const FailureCase& c = GetParam();
    Winsock sock;
    QSignalSpy errors(&sock, &Winsock::Error);
    QSignalSpy connected(&sock, &Winsock::Connected);
    // True means only that the attempt has begun. Even a host name that cannot be resolved is
    // reported later, through Error.
    ASSERT_TRUE(sock.Connect(c.host, c.port));
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(errors.at(0).at(0).value<qint16>(), c.number);
    EXPECT_FALSE(errors.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(connected.count(), 0);
    EXPECT_EQ(sock.state(), Winsock::State::Failed);
    // A failed attempt still occupies the component; Close is what frees it for the next Connect.
    EXPECT_FALSE(sock.Connect(c.host, c.port));
    sock.Close();
    EXPECT_TRUE(sock.Connect(c.host, c.port));
}

// The unknown host has an empty label between its two dots, which no valid name has, so the result
// does not hang on what a name server knows.
INSTANTIATE_TEST_SUITE_P(
    Failures, WinsockFailure,
    ::testing::Values(FailureCase{"refused", loopback(2).toString(), 10057, 10061},
                      FailureCase{"unreachable", "255.255.255.255", 10057, 10051},
                      FailureCase{"unknown_host", "no..such.host", 10057, 11001}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(WinsockStuck, StaysConnectingAndCloseDropsIt) {
    StuckListener stuck;
    ASSERT_TRUE(stuck.start(loopback(3), 10054));
    Winsock sock;
    QSignalSpy connected(&sock, &Winsock::Connected);
    QSignalSpy errors(&sock, &Winsock::Error);
    ASSERT_TRUE(sock.Connect(loopback(3).toString(), 10054));
    QTest::qWait(300); // a stuck connect has no event to wait for
    EXPECT_EQ(sock.state(), Winsock::State::Connecting);
    sock.Close();
    // Accepted only because Close gave up the stuck attempt; the error awaited next belongs to
    // this new one.
    EXPECT_TRUE(sock.Connect(loopback(2).toString(), 10057)); // refused: a fresh attempt
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(connected.count(), 0);
}

TEST_F(WinsockTest, EventsOfAClosedConnectionAreDropped) {
    server->setListReply("late data\r\n");
    QSignalSpy data(&sock, &Winsock::DataArrival);
    QSignalSpy closed(&sock, &Winsock::Closed);
    QSignalSpy accepted(server.get(), &FakeListServer::listConnectionAccepted);
    ASSERT_TRUE(sock.Connect(server->address().toString(), 10057));
    // Closing only after the server has accepted means that there is a reply to be dropped.
    // Closing earlier could pass without one ever being sent.
    ASSERT_TRUE(accepted.wait(5000));
    sock.Close();
    QTest::qWait(200);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(closed.count(), 0);
    // Closing also leaves no text behind to be read later.
    EXPECT_TRUE(sock.GetData().isEmpty());
}

TEST(WinsockLocalIP, ComesFromTheGivenSourceAndItAlone) {
    Winsock sock;
    // Read before a source is set, to have the default answer for the comparison at the end.
    const QString machine = sock.LocalIP();
    int asked = 0;
    sock.setLocalAddressSource([&] {
        ++asked;
        return QStringLiteral("192.0.2.44");
    });
    EXPECT_EQ(sock.LocalIP(), "192.0.2.44");
    EXPECT_EQ(sock.LocalIP(), "192.0.2.44");
    EXPECT_EQ(asked, 2);                     // read anew each time, never kept
    EXPECT_EQ(Winsock().LocalIP(), machine); // other components keep the machine's
}

} // namespace
