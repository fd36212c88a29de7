// Announcing a hosted server from the real launcher window to the fake list server.
#include "ListServerWindowTest.h"
#include "listserver/modPostCode.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QSignalSpy>

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what gives this definition external linkage.
const int kAddressBase = kLoopbackListingWindow;

namespace {

using Listing = ListServerWindowTest;

// The name field holds the bytes expected between the record's two leading bytes and its closing
// zeros, spelled out by hand so that the check does not lean on listingName alone. The mode is an
// index into optMode.
struct AnnounceCase {
    const char* what;
    QString serverName;
    int mode;
    QByteArray name;
};

class AnnounceRecord : public ListServerWindowTest,
                       public ::testing::WithParamInterface<AnnounceCase> {};

// The click on Finish only begins the connect and returns. The listing window opens later, while
// the QTRY wait runs events, and its modal loop is nested in that wait. So the press on Stop
// Server has to be armed through whenListed beforehand; code after the wait would come too late.
TEST_P(AnnounceRecord, IsSentByteForByteAndStopServerWithdrawsIt) {
    const AnnounceCase& c = GetParam();
    startServer();
    openWindow();
    enterServerPage(c.serverName, c.mode);
    // For Untitled in mode 0 this makes 2 + 27 + 67 = 96 bytes. The length follows the name: the
    // empty name in mode 2 gives 2 + 6 + 67 = 75.
    const QByteArray expected = QByteArray("\x44\x27", 2) + c.name + QByteArray(67, '\0');
    bool textShown = false;
    // value(0) gives a default entry while nothing has connected, so the condition can be polled
    // early. With >= instead of ==, surplus bytes fail the comparison below rather than running
    // into the timeout.
    whenListed([&] { return server->listings().value(0).received.size() >= expected.size(); },
               [&] {
                   textShown = window->UnList->Label1->text() == frmUnList::kListedText;
                   window->UnList->cmdUnList->click();
               });
    window->btnNext->click(); // Finish
    QTRY_VERIFY_WITH_TIMEOUT(server->listings().value(0).closedByPeer, 10000);
    EXPECT_TRUE(textShown);
    EXPECT_FALSE(window->UnList->isVisible());
    EXPECT_EQ(server->listings().value(0).received, expected);
    // The line above pins the bytes themselves; this one ties them to listingRecord and
    // listingName, so the helpers and the launcher cannot drift apart.
    EXPECT_EQ(server->listings().value(0).received,
              listingRecord(listingName(c.serverName, c.mode)));
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
    ASSERT_EQ(starter.starts.size(), 1u); // the game was started first and runs on
    EXPECT_TRUE(starter.starts[0].arguments.startsWith("-SERVER "));
    EXPECT_TRUE(messages.boxes.empty());
    // The listing connection can be used again for the next server.
    whenListed([&] { return server->listings().size() == 2; },
               [&] { window->UnList->cmdUnList->click(); });
    // The fake server keeps the closed first listing, so the second one is found at index 1.
    window->btnNext->click();
    QTRY_VERIFY_WITH_TIMEOUT(server->listings().value(1).closedByPeer, 10000);
}

// The mode word starts at offset 23 when there is a name: 8 + 14 + 1 for Untitled, 21 + 2 for the
// long one. An empty name gets no padding at all. The what texts become test names here, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, AnnounceRecord,
                         ::testing::Values(AnnounceCase{"untitled_race", "Untitled", 0,
                                                        "Untitled" + QByteArray(14, ' ') + " Race"},
                                           AnnounceCase{"long_name_treasure",
                                                        "abcdefghijklmnopqrstu", 4,
                                                        "abcdefghijklmnopqrstu  Treasure"},
                                           AnnounceCase{"empty_name_battle", "", 2, "Battle"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The game is started before anything is announced, and a failed start ends the sequence there.
TEST_F(Listing, AServerStartThatFailsShowsTheBoxAnnouncesNothingAndKeepsTheLauncher) {
    startServer();
    openWindow();
    enterServerPage("Untitled", 2);
    // Without the toggle pressed nothing would be announced anyway, and the checks below would
    // pass for the wrong reason.
    ASSERT_TRUE(window->wiz2->chkList->isPressed());
    starter.succeed = false;
    QSignalSpy unloaded(window.get(), &frmBGATE::unloaded);
    window->btnNext->click();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].title, "Error!");
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
    // That nothing is sent can only be seen by letting events run for a while; a connect begun by
    // mistake would reach the fake server in this time.
    QTest::qWait(200);
    EXPECT_TRUE(server->listings().isEmpty());
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
    EXPECT_EQ(unloaded.count(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->wiz2->isHidden());
    // The next start that works announces as usual.
    starter.succeed = true;
    whenListed([&] { return !server->listings().isEmpty(); },
               [&] { window->UnList->cmdUnList->click(); });
    // The launcher is still on the server page with its entries kept, so pressing the button again
    // is enough.
    window->btnNext->click();
    QTRY_VERIFY_WITH_TIMEOUT(server->listings().value(0).closedByPeer, 10000);
}

TEST_F(Listing, TheReleasedPublicToggleAnnouncesNothing) {
    startServer();
    openWindow();
    enterServerPage("Quiet", 0);
    window->wiz2->chkList->setValue(0);
    window->btnNext->click();
    // The game starts all the same; the toggle governs only the announcement.
    ASSERT_EQ(starter.starts.size(), 1u);
    QTest::qWait(200);
    EXPECT_TRUE(server->listings().isEmpty());
    EXPECT_FALSE(window->UnList->isVisible());
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
}

TEST_F(Listing, TheServerEndingTheListingChangesTheWindowsText) {
    startServer();
    openWindow();
    enterServerPage("Untitled", 1);
    QString endedText;
    bool stillShown = false;
    whenListed(
        [&] { return !server->listings().isEmpty() && !server->listings()[0].received.isEmpty(); },
        [&] {
            // The first timer has already been stopped when this runs, so the listings are closed
            // once. The second whenListed polls on in the same modal loop, and its action is what
            // finally hides the window.
            server->closeListings();
            // Wait inside the modal loop for the text to change, then stop.
            whenListed([&] { return window->UnList->Label1->text() != frmUnList::kListedText; },
                       [&] {
                           endedText = window->UnList->Label1->text();
                           stillShown = window->UnList->isVisible();
                           window->UnList->cmdUnList->click();
                       });
        });
    window->btnNext->click();
    // endedText stays empty until the inner action has run, so this waits for the whole chain as
    // well as comparing the text.
    QTRY_COMPARE_WITH_TIMEOUT(endedText, frmUnList::kEndedText, 10000);
    EXPECT_TRUE(stillShown);
    QTRY_VERIFY_WITH_TIMEOUT(!window->UnList->isVisible(), 5000);
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
    // Shown again for the next server, the window says again that it is listed.
    bool listedAgain = false;
    // The ended listing still counts, so a size of 2 means that the second announcement has
    // arrived.
    whenListed([&] { return server->listings().size() == 2; },
               [&] {
                   listedAgain = window->UnList->Label1->text() == frmUnList::kListedText;
                   window->UnList->cmdUnList->click();
               });
    window->btnNext->click();
    QTRY_VERIFY_WITH_TIMEOUT(listedAgain, 10000);
}

TEST_F(Listing, AResetWhileListedShowsTheWinsockBoxOverTheListingWindow) {
    startServer();
    openWindow();
    enterServerPage("Untitled", 0);
    bool stillShown = false;
    // 96 bytes are the whole record for Untitled in mode 0 (2 + 27 + 67), so the reset hits a
    // finished listing and not one still being sent.
    whenListed([&] { return server->listings().value(0).received.size() >= 96; },
               [&] {
                   server->resetListings();
                   whenListed([&] { return !messages.boxes.empty(); },
                              [&] {
                                  stillShown = window->UnList->isVisible();
                                  window->UnList->cmdUnList->click();
                              });
               });
    window->btnNext->click();
    QTRY_VERIFY_WITH_TIMEOUT(!messages.boxes.empty() && !window->UnList->isVisible(), 10000);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_EQ(messages.boxes[0].text, "Winsock error #10054occurred.\r\nA description of this "
                                      "error is:Connection reset by the peer");
    // The box must belong to the listing window, which is modal at this point, and not to the
    // launcher behind it.
    EXPECT_EQ(messages.boxes[0].parent, window->UnList);
    EXPECT_TRUE(messages.boxes[0].parentShown);
    EXPECT_TRUE(stillShown); // the listing window stays until Stop Server
    // Read after Stop Server was pressed. A refused connect opens no listing window to press it
    // in, and there the state stays Failed.
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
}

// A failed connection stays in the Failed state until it is closed, and a new announcement cannot
// begin from that state. Shift+Alt+K does the closing.
TEST_F(Listing, AFailedAnnounceShowsTheWinsockBoxAndBlocksTheNextUntilShiftAltK) {
    // No list server listens on this address: the connect is refused.
    openWindow();
    enterServerPage("Untitled", 0);
    window->btnNext->click();
    QTRY_COMPARE_WITH_TIMEOUT(messages.boxes.size(), size_t(1), 10000);
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_EQ(messages.boxes[0].title, "Brindlegate");
    EXPECT_EQ(messages.boxes[0].text, "Winsock error #10061occurred.\r\nA description of this "
                                      "error is:Connection is forcefully rejected");
    EXPECT_FALSE(window->UnList->isVisible());
    EXPECT_EQ(messages.boxes[0].parent, window.get());
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Failed);

    // The connection has not been closed: the next start shows the launch error box.
    window->btnNext->click();
    // No wait is needed: this box appears within the click itself, while the refusal above arrives
    // later through the event loop.
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes[1].title, "Error!");
    // The game was started both times, because the start comes before the announcement that fails.
    EXPECT_EQ(starter.starts.size(), 2u);

    // The key goes to a text field, as when the user is typing, and must still take effect on the
    // launcher.
    QTest::keyClick(window->wiz2->txtServerName, Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
    window->btnNext->click();
    QTRY_COMPARE_WITH_TIMEOUT(messages.boxes.size(), size_t(3), 10000);
    EXPECT_EQ(messages.boxes[2].title, "Brindlegate"); // a new attempt, refused again
}

// The listener leaves the connect pending, which gives the test time to try keys in the Connecting
// state.
TEST_F(Listing, ShiftAltKClosesAConnectingListingAndNoOtherKeyDoes) {
    StuckListener stuck;
    // This must be the port the launcher connects to; on another one the connect would be refused
    // and the state would become Failed.
    ASSERT_TRUE(stuck.start(address, 10054));
    openWindow();
    enterServerPage("Untitled", 0);
    window->btnNext->click();
    QTest::qWait(100);
    ASSERT_EQ(window->Winsock2->state(), Winsock::State::Connecting);
    QWidget* focused = window->wiz2->txtMaxPlayers;
    // The modifiers must match exactly: one too many, either one missing, or another letter leaves
    // the connection alone.
    QTest::keyClick(focused, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTest::keyClick(focused, Qt::Key_K, Qt::AltModifier);
    QTest::keyClick(focused, Qt::Key_K, Qt::ShiftModifier);
    QTest::keyClick(focused, Qt::Key_J, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Connecting);
    QTest::keyClick(focused, Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(window->Winsock2->state(), Winsock::State::Closed);
    // Giving up the connect by key is silent, unlike a refusal.
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_FALSE(window->UnList->isVisible());
}

TEST_F(Listing, ShiftAltKInTheListingWindowDoesNotReachTheLauncher) {
    startServer();
    openWindow();
    enterServerPage("Untitled", 0);
    // Starts as Closed, so the final check for Connected fails both when the key closed the
    // connection and when the action never ran.
    Winsock::State during = Winsock::State::Closed;
    whenListed([&] { return !server->listings().isEmpty(); },
               [&] {
                   QTest::keyClick(window->UnList->cmdUnList, Qt::Key_K,
                                   Qt::ShiftModifier | Qt::AltModifier);
                   during = window->Winsock2->state();
                   window->UnList->cmdUnList->click();
               });
    window->btnNext->click();
    QTRY_VERIFY_WITH_TIMEOUT(!server->listings().isEmpty() && server->listings()[0].closedByPeer,
                             10000);
    EXPECT_EQ(during, Winsock::State::Connected);
}

TEST_F(Listing, TheListingWindowHoldsItsTextsWithNothingCutOff) {
    openWindow();
    frmUnList* w = window->UnList;
    EXPECT_EQ(w->windowTitle(), "Brindlegate Server Listed");
    EXPECT_EQ(w->cmdUnList->text(), "&Stop Server");
    EXPECT_EQ(w->Label1->text(),
              "Your server has been listed in the Jazz Jackrabbit 2 list servers.  It will remain "
              "there even after you stop the game until you click the button below.");
    EXPECT_EQ(w->Label1->geometry(), QRect(8, 8, 261, 45));
    EXPECT_EQ(w->cmdUnList->geometry(), QRect(48, 64, 225, 49));
    // The button and its frame lie inside the client area.
    EXPECT_TRUE(w->rect().contains(w->cmdUnList->geometry().adjusted(-1, -1, 1, 1)));
    // Both texts are measured in the label's own font, wrapped at its width of 261. The height of
    // 1000 is mere headroom, so that the result is the height the text needs, which may be 45 at
    // most.
    const QFontMetrics metrics(w->Label1->font());
    for (const QString& text : {frmUnList::kListedText, frmUnList::kEndedText})
        EXPECT_LE(metrics.boundingRect(QRect(0, 0, 261, 1000), Qt::TextWordWrap, text).height(), 45)
            << text.toStdString();
    // With no close button, minimize button or system menu in the title bar, the user is led to
    // Stop Server, which also ends the listing.
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowSystemMenuHint));
}

} // namespace
