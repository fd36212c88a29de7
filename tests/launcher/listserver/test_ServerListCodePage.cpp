// The list server and the listing in a Polish locale, where Wine gives the game the code page
// 1250: the bytes of both are 1250, and names show with their own letters.
#include "ListServerWindowTest.h"

#include "support/AnsiCodePage.h"

const int kAddressBase = kLoopbackServerListCodePage;

namespace {

class ServerListCodePage : public ListServerWindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(runningAnsiCodePage(), 1250u) << "ctest starts this test in a Polish locale";
        ListServerWindowTest::SetUp();
    }
};

TEST_F(ServerListCodePage, ANameInTheGamesCodePageShowsWithItsLetters) {
    FakeListServer::ListBehaviour pieces;
    // "Łóźż łąka", one byte at a time.
    pieces.reply =
        "192.0.2.1:10052 local public ctf 1.23   1:00 [3/16] \xA3\xF3\x9F\xBF \xB3\xB9ka\r\n"
        "192.0.2.2:10052 local public battle 1.23   2:00 [1/8] \x8A\x8D\x8E\x8F\r\n";
    pieces.pieceSize = 1;
    startServer().setListBehaviour(pieces);
    openWindow();
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 2, 10000);
    EXPECT_EQ(column(0), QStringList({QStringLiteral("Łóźż łąka"), QStringLiteral("ŠŤŽŹ")}));
}

TEST_F(ServerListCodePage, TheListedNameGoesOutInTheGamesCodePage) {
    startServer();
    openWindow();
    enterServerPage(QStringLiteral("Zażółć"), 0);
    const QByteArray expected = QByteArray("\x44\x27", 2) + "Za\xBF\xF3\xB3\xE6" +
                                QByteArray(16, ' ') + " Race" + QByteArray(67, '\0');
    whenListed([&] { return server->listings().value(0).received.size() >= expected.size(); },
               [&] { window->UnList->cmdUnList->click(); });
    window->btnNext->click(); // Finish
    QTRY_VERIFY_WITH_TIMEOUT(server->listings().value(0).closedByPeer, 10000);
    EXPECT_EQ(server->listings().value(0).received, expected);
}

} // namespace
