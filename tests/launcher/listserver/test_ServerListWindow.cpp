// Fetching and showing the server list in the real launcher window, over real sockets.
#include "ListServerWindowTest.h"

#include <QRandomGenerator>
#include <QSignalSpy>

const int kAddressBase = kLoopbackServerListWindow;

namespace {

// Seven entries behind mixed line breaks: CRLF, a blank line, a lone LF, a lone CR, and no break
// at all after the last. Without the TSF filter four become rows: First (its |F| is dropped),
// Mine, Gold and Last. Hidden is private, TSF game shows only with the filter on, and the entry
// with a switch in place of its address is left out. The row counts of 4 below rest on this text.
const QByteArray kReply =
    "192.0.2.1:10052 local public ctf 1.23   1:00 [3/16] |F|irst\r\n"
    "192.0.2.2:10052 local private ctf 1.23   1:00 [3/16] Hidden\r\n"
    "\r\n"
    "192.0.2.3:10052 local public battle 1.24   2:00 [1/8] TSF game\r\n"
    "192.0.2.4:10052 local public unknown x [0/0] Mine                  Race\n"
    "192.0.2.5:10052 local public treasure 1.23   3:00 [2/4] Gold\r"
    "-CONNECT:10052 local public ctf 1.23   1:00 [3/16] Switches\r\n"
    "192.0.2.6:10052 local public ctf 1.20   9:00 [0/2] Last";

using ServerList = ListServerWindowTest;

TEST_F(ServerList, EnteringTheConnectPageShowsAReplySentInManyPieces) {
    FakeListServer::ListBehaviour pieces;
    pieces.reply = kReply;
    // Three-byte pieces cut through addresses, names and line breaks, so the rows come out right
    // only if the pieces are joined before they are parsed.
    pieces.pieceSize = 3;
    startServer().setListBehaviour(pieces);
    openWindow();
    // With no TSF option stored, opening the window fetches nothing; entering the page does.
    EXPECT_EQ(server->listConnections(), 0);
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 4, 10000);
    // The second row comes from the line of type unknown whose name ends in Race. That word moves
    // to the type column, the padding before it stays in the name, and the version, players and
    // time become BGATE and question marks.
    EXPECT_EQ(column(0), QStringList({"First", "Mine" + QString(17, u' '), "Gold", "Last"}));
    EXPECT_EQ(column(1), QStringList({"CTF", "Race", "Treas", "CTF"}));
    EXPECT_EQ(column(2), QStringList({" [3/16]", "[?\?/?\?]", " [2/4]", " [0/2]"}));
    EXPECT_EQ(column(3), QStringList({"1.23  ", "BGATE", "1.23  ", "1.20  "}));
    EXPECT_EQ(column(4), QStringList({"1:00", "??", "3:00", "9:00"}));
    EXPECT_EQ(column(5), QStringList({"192.0.2.1", "192.0.2.4", "192.0.2.5", "192.0.2.6"}));
    // The sixth list holds the addresses in the same row order but is kept from the player.
    EXPECT_TRUE(window->wiz3->lstServerList[5]->isHidden());
    EXPECT_EQ(server->listConnections(), 1);
    EXPECT_TRUE(server->bytesReceivedOnList().isEmpty());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(ServerList, AnEmptyReplyGivesAnEmptyList) {
    startServer().setListReply("");
    openWindow();
    enterConnectPage();
    // The list is empty before the fetch too, so the wait is for the connection's end; waiting for
    // a count of 0 would pass at once and prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::PeerClosed, 10000);
    EXPECT_EQ(window->wiz3->lstServerList[0]->count(), 0);
    EXPECT_EQ(server->listConnections(), 1);
}

TEST_F(ServerList, OnlyTheSecondOfTwoFetchesIsShown) {
    FakeListServer::ListBehaviour slow;
    slow.reply = "192.0.2.1:1 public ctf 1.23   0 [0/1] Old\r\n";
    // The 43 bytes of the reply go out in 11 pieces 40 ms apart, so the first fetch lasts about
    // 0.4 s and is still running when the second begins.
    slow.pieceSize = 4;
    slow.pieceDelayMs = 40;
    startServer().setListBehaviour(slow);
    openWindow();
    enterConnectPage();
    // The first connection has to exist before the reply is changed, or both fetches could be
    // answered with New and the test would show nothing.
    QTRY_COMPARE_WITH_TIMEOUT(server->listConnections(), 1, 10000);
    server->setListReply("192.0.2.2:1 public ctf 1.23   0 [0/1] New\r\n");
    window->btnBack->click();
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(column(0), QStringList({"New"}), 10000);
    EXPECT_EQ(server->listConnections(), 2);
    // The first reply would have ended by now; nothing of it may appear.
    QTest::qWait(700);
    EXPECT_EQ(column(0), QStringList({"New"}));
    EXPECT_TRUE(server->bytesReceivedOnList().isEmpty());
}

TEST_F(ServerList, AStoredTsfOfOneFetchesAtStartUpAndTheFilterFetchesAnew) {
    store("Options/TSF", "1");
    startServer().setListReply(kReply);
    openWindow();
    EXPECT_TRUE(window->wiz3->chkTSF->isPressed());
    QTRY_COMPARE_WITH_TIMEOUT(column(0), QStringList({"TSF game"}), 10000);
    // This one fetch came from opening the window with the stored filter; entering the page then
    // makes the second.
    EXPECT_EQ(server->listConnections(), 1);
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(server->listConnections(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(column(0), QStringList({"TSF game"}), 10000);

    // Releasing the filter empties the list at once and fetches again.
    QTest::mouseClick(window->wiz3->chkTSF, Qt::LeftButton);
    EXPECT_FALSE(window->wiz3->chkTSF->isPressed());
    EXPECT_EQ(window->wiz3->lstServerList[0]->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(server->listConnections(), 3, 10000);
    // The same reply now gives the four unfiltered rows, and TSF game is no longer among them.
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 4, 10000);
    // Neither a fetch nor a parse touches the address box, even with a row selected.
    clickRow(0, 1);
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.4");
    // A text that matches no row, so any write to the box by the refresh would show.
    window->wiz3->txtAddress->setText("typed.example");
    window->wiz3->cmdRefreshList->click();
    QTRY_COMPARE_WITH_TIMEOUT(server->listConnections(), 4, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 4, 10000);
    EXPECT_EQ(window->wiz3->txtAddress->text(), "typed.example");
    EXPECT_TRUE(server->bytesReceivedOnList().isEmpty());
}

TEST_F(ServerList, ClicksMovesAndDoubleClicksWorkOnRows) {
    // Row r, counted from 0, holds the address ending in r + 1: row 2 is 192.0.2.3. The expected
    // addresses below follow from this.
    QByteArray reply;
    for (int i = 1; i <= 6; ++i)
        reply += "192.0.2." + QByteArray::number(i) + ":10052 public ctf 1.23   0 [0/1] S" +
                 QByteArray::number(i) + "\r\n";
    startServer().setListReply(reply);
    openWindow();
    ASSERT_TRUE(window->wiz3->chkOpen->isPressed()); // keeps the launcher open after the start
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 6, 10000);

    clickRow(0, 2);
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.3");
    window->btnNext->click(); // Finish joins the clicked game
    // The starter keeps every start it was asked for, so the later checks count on from here: 2
    // after the first double-click, 3 after the second.
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].arguments, "-CONNECT 192.0.2.3 -nospy");

    clickRow(2, 4);
    // One pixel further is still inside row 4, so the move must leave the five visible lists on
    // the row that was clicked in the third.
    QTest::mouseMove(window->wiz3->lstServerList[2]->viewport(), rowCentre(2, 4) + QPoint(1, 1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->wiz3->lstServerList[i]->currentRow(), 4) << i;
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.5");

    QListWidget* uptime = window->wiz3->lstServerList[4];
    // A double-click is a click followed by the double-click event.
    const QPoint second = rowCentre(4, 1);
    QTest::mouseClick(uptime->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(uptime->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.2");
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.starts[1].arguments, "-CONNECT 192.0.2.2 -nospy");

    // A click on the row that is already selected still puts its address in the box, so a
    // double-click joins that row even after the player typed another address.
    window->wiz3->txtAddress->setText("typed.example");
    QTest::mouseClick(uptime->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.2");
    window->wiz3->txtAddress->setText("typed.example");
    // The typed address is in the box again before this click. The start that follows therefore
    // carries the row's address only because the first click of the pair put it back.
    QTest::mouseClick(uptime->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(uptime->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(starter.starts.size(), 3u);
    EXPECT_EQ(starter.starts[2].arguments, "-CONNECT 192.0.2.2 -nospy");
}

TEST_F(ServerList, AClickWhereThereIsNoRowChangesNothing) {
    startServer().setListReply("192.0.2.1:10052 public ctf 1.23   0 [0/1] One\r\n"
                               "192.0.2.2:10052 public ctf 1.23   0 [0/1] Two\r\n");
    openWindow();
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 2, 10000);
    QListWidget* names = window->wiz3->lstServerList[0];
    // Selects the second row first, so that the clicks below have a selection and an address they
    // could disturb.
    clickRow(0, 1);
    ASSERT_EQ(window->wiz3->txtAddress->text(), "192.0.2.2");

    // Half way across and 3 pixels above the lower edge of the list. With only two rows this point
    // lies under them, which is checked for each list before it is clicked.
    const auto belowTheRows = [](QListWidget* list) {
        return QPoint(list->viewport()->width() / 2, list->viewport()->height() - 3);
    };
    // The five visible lists share one selection, so each is clicked in turn and all five are
    // compared after it.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        QListWidget* list = window->wiz3->lstServerList[k];
        ASSERT_FALSE(list->indexAt(belowTheRows(list)).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowTheRows(list));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowTheRows(list));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window->wiz3->lstServerList[i]->currentRow(), 1) << i;
        EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.2");
    }
    EXPECT_TRUE(starter.starts.empty()); // a double-click on no row joins nothing

    // A typed address survives a click on no row, and a drag from a row off the rows.
    window->wiz3->txtAddress->setText("typed.example");
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, belowTheRows(names));
    EXPECT_EQ(window->wiz3->txtAddress->text(), "typed.example");
    const QPoint first = rowCentre(0, 0);
    QTest::mousePress(names->viewport(), Qt::LeftButton, {}, first);
    // Built by hand so that the event says the left button is held, which makes the move a drag.
    // The button that caused the event is NoButton, as Qt has it for moves.
    QMouseEvent drag(QEvent::MouseMove, QPointF(belowTheRows(names)),
                     names->viewport()->mapToGlobal(QPointF(belowTheRows(names))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(names->viewport(), &drag);
    QTest::mouseRelease(names->viewport(), Qt::LeftButton, {}, belowTheRows(names));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->wiz3->lstServerList[i]->currentRow(), 0) << i;
    // The press on row 0 replaced the typed address with that row's own; moving and releasing
    // below the rows then changed neither the selection nor the box.
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.1");
}

TEST_F(ServerList, AFetchThatThePeerResetsLeavesTheListEmpty) {
    FakeListServer::ListBehaviour behaviour;
    behaviour.reply = kReply;
    behaviour.resetAfterReply = true;
    startServer().setListBehaviour(behaviour);
    openWindow();
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::Failed, 10000);
    // Leaves time for a late event to fill the list, which would go unseen if the count were read
    // as soon as the state turned to Failed.
    QTest::qWait(100);
    EXPECT_EQ(window->wiz3->lstServerList[0]->count(),
              0); // a partial list is not shown as complete
    EXPECT_TRUE(messages.boxes.empty());
    // The same reply closed in order fills the list.
    behaviour.resetAfterReply = false;
    server->setListBehaviour(behaviour);
    // After a failure the connection refuses to connect until it is closed, so four rows also show
    // that a refresh gets past a failed fetch.
    window->wiz3->cmdRefreshList->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 4, 10000);
}

TEST_F(ServerList, RefusedOrUnreachableListServersShowNothing) {
    // No server is started in this test. The first host is the test's own address, where the
    // connection is refused; the second is the broadcast address, which a TCP connection cannot
    // reach.
    for (const QString& host : {address.toString(), QStringLiteral("255.255.255.255")}) {
        store("Settings/PrimaryListServer", host);
        openWindow();
        enterConnectPage();
        QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::Failed, 10000);
        EXPECT_EQ(window->wiz3->lstServerList[0]->count(), 0);
        EXPECT_TRUE(messages.boxes.empty());
        window->wiz3->cmdRefreshList->click(); // tries again
        QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::Failed, 10000);
        // Each host gets a window of its own, so the second round does not begin with the failed
        // connection of the first.
        window.reset();
    }
}

// A server that streams on is cut at 4 MiB, and the list shows exactly the complete lines of
// those bytes: the line cut in two is not shown.
TEST_F(ServerList, AReplyCutAt4MiBShowsExactlyItsCompleteLines) {
    // 160 bytes a line, numbered, so that the rows tell which lines were taken.
    const auto line = [](int i) {
        // The text up to the blank after the number is 50 characters, filled with x to 158 and
        // closed by CRLF. Every line has to be exactly 160 bytes, or the count of complete lines
        // worked out below is wrong.
        QByteArray text = "192.0.2.1:10052 public ctf 1.23   0 [0/1] L" +
                          QByteArray::number(i).rightJustified(6, '0') + ' ';
        return text.leftJustified(158, 'x') + "\r\n";
    };
    QByteArray reply;
    // 26300 lines are 4,208,000 bytes, 13,696 more than 4 MiB, so the cut falls inside the reply.
    for (int i = 0; i < 26300; ++i)
        reply += line(i);
    FakeListServer::ListBehaviour behaviour;
    behaviour.reply = reply;
    // The server keeps the connection open, so only the launcher can end the fetch. That is why
    // the state waited for is Closed and not PeerClosed.
    behaviour.closeAfterReply = false;
    startServer().setListBehaviour(behaviour);
    openWindow();
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::Closed, 30000);
    const int complete = 4 * 1024 * 1024 / 160; // 26214 lines and 64 bytes of the next
    ASSERT_EQ(window->wiz3->lstServerList[0]->count(), complete);
    const auto name = [&](int i) {
        return QString::fromLatin1(line(i)).section(QStringLiteral("] "), 1).trimmed();
    };
    EXPECT_EQ(window->wiz3->lstServerList[0]->item(0)->text(), name(0));
    EXPECT_EQ(window->wiz3->lstServerList[0]->item(complete - 1)->text(), name(complete - 1));
}

// ---- Hostile list servers

struct HostileCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must differ from case to case.
    const char* what;
    // Sent once, before any endless chunks.
    QByteArray reply;
    // When not empty, sent again and again until the launcher closes the connection.
    QByteArray endless;
    // Whether the server closes after the reply; false in the endless cases too.
    bool closes;
};

// ListServerWindowTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second ::testing::Test base.
class HostileServer : public ListServerWindowTest,
                      public ::testing::WithParamInterface<HostileCase> {};

QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(1234);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

TEST_P(HostileServer, LeavesTheLauncherRunningWithBoundedMemory) {
    const HostileCase& c = GetParam();
    FakeListServer::ListBehaviour behaviour;
    behaviour.reply = c.reply;
    behaviour.endlessChunk = c.endless;
    behaviour.closeAfterReply = c.closes;
    startServer().setListBehaviour(behaviour);
    openWindow();
    enterConnectPage();
    // Asked first, because the endless cases have closes false as well and would otherwise be
    // taken for the server that merely stays silent.
    if (!c.endless.isEmpty()) {
        // The reply bound ends the fetch: the launcher closes and shows what parses.
        QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::Closed, 30000);
        // At least, not exactly: the server may have written more than the launcher read before it
        // closed.
        EXPECT_GE(server->bytesSentOnList(), 4 * 1024 * 1024);
        // This bound matters for endless_stream: 4 MiB of 49-byte lines hold more than 85,000
        // entries, far above 26623. The numbered lines of the test before, 26214 of them, stay
        // below it.
        EXPECT_LE(window->wiz3->lstServerList[0]->count(), 26623);
    } else if (c.closes) {
        QTRY_COMPARE_WITH_TIMEOUT(window->Winsock1->state(), Winsock::State::PeerClosed, 30000);
    } else {
        // Once all is sent, the short wait lets the launcher read it. The reply has four entries
        // fit to show, so an empty list means that they are held back.
        QTRY_COMPARE_WITH_TIMEOUT(server->bytesSentOnList(), qint64(c.reply.size()), 10000);
        QTest::qWait(200);
        EXPECT_EQ(window->wiz3->lstServerList[0]->count(), 0); // filled only when the server closes
    }
    // The window still answers the player.
    QTest::keyClicks(window->wiz3->txtAddress, "192.0.2.9");
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.9");
    // A row is one index across all six lists, so lists of different lengths would pair a name
    // with another game's address.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->wiz3->lstServerList[i]->count(), window->wiz3->lstServerList[5]->count());
    // A row's address ends up in the game's arguments after -CONNECT, so whatever the server sent,
    // only a plain host may become a row.
    for (int r = 0; r < window->wiz3->lstServerList[5]->count(); ++r)
        EXPECT_TRUE(isPlainHostAddress(window->wiz3->lstServerList[5]->item(r)->text()));
    EXPECT_TRUE(messages.boxes.empty());
}

// 49 bytes ending in a line break, so repeated chunks join into a stream of whole entries.
const QByteArray kValidLine = "192.0.2.1:10052 public ctf 1.23   0 [0/1] Flood\r\n";

// The random reply is 1 MiB, below the 4 MiB bound, so there the server's close ends the fetch.
INSTANTIATE_TEST_SUITE_P(
    Replies, HostileServer,
    ::testing::Values(HostileCase{"random_bytes", randomBytes(1 << 20), {}, true},
                      HostileCase{"nul_bytes",
                                  QByteArray(4096, '\0') +
                                      "1.2.3.4:1 public ctf 1.23   0 [0/1] N\0x\r\n" +
                                      QByteArray(100, '\0'),
                                  {},
                                  true},
                      HostileCase{"one_endless_line", {}, QByteArray(64 * 1024, 'a'), false},
                      HostileCase{"endless_stream", {}, kValidLine.repeated(1000), false},
                      HostileCase{"never_closing", kReply, {}, false}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
