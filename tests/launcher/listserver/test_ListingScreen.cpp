// The listing window as a real display shows it (run under Xvfb): the whole text and the whole
// button with its sunken frame are inside the window. Saves the picture for a look by hand.
#include "ListServerWindowTest.h"
#include "support/ScreenChecks.h"

#include <QImage>
#include <QScreen>

const int kAddressBase = kLoopbackListingScreen;

namespace {

using ListingScreen = ListServerWindowTest;

TEST_F(ListingScreen, ShowsTheWholeTextAndButton) {
    startServer();
    openWindow();
    enterServerPage("Untitled", 0);
    QImage shot;
    whenListed([&] { return !server->listings().isEmpty(); },
               [&] {
                   frmUnList* w = window->UnList;
                   QTest::qWait(50);
                   shot = w->grab().toImage();
                   saveScreenshot(shot, QStringLiteral("frmUnList"));
                   w->cmdUnList->click();
               });
    window->btnNext->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shot.isNull(), 10000);
    const frmUnList* w = window->UnList;
    ASSERT_EQ(shot.size() / shot.devicePixelRatio(), w->size());
    // The frame round the button: shadow on its left and top, highlight on its right and bottom.
    const QRect b = w->cmdUnList->geometry();
    const QRgb shadow = w->palette().color(QPalette::Active, QPalette::Dark).rgb();
    const QRgb highlight = w->palette().color(QPalette::Active, QPalette::Light).rgb();
    const qreal r = shot.devicePixelRatio();
    const auto at = [&](int x, int y) { return shot.pixel(QPoint(int(x * r), int(y * r))); };
    EXPECT_EQ(at(b.left() - 1, b.center().y()), shadow);
    EXPECT_EQ(at(b.center().x(), b.top() - 1), shadow);
    EXPECT_EQ(at(b.right() + 1, b.center().y()), highlight);
    EXPECT_EQ(at(b.center().x(), b.bottom() + 1), highlight);
    // The text's last line ends above the button.
    const QRect text = w->Label1->fontMetrics().boundingRect(
        QRect(0, 0, 261, 1000), Qt::TextWordWrap, frmUnList::kListedText);
    EXPECT_LE(text.height(), w->Label1->height());
}

} // namespace

namespace {

TEST_F(ListingScreen, TheConnectPageShowsTheColumns) {
    QByteArray reply;
    for (int i = 1; i <= 12; ++i)
        reply += "192.0.2." + QByteArray::number(i) + ":10052 local public " +
                 (i % 3 ? "ctf 1.23 " : "battle 1.20x") + "  " + QByteArray::number(i) + ":00 [" +
                 QByteArray::number(i % 9) + "/16] Server number " + QByteArray::number(i) + "\r\n";
    reply += "192.0.2.99:10052 local public unknown x [0/0] Mine                  Race\r\n";
    startServer().setListReply(reply);
    openWindow();
    enterConnectPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->wiz3->lstServerList[0]->count(), 13, 10000);
    clickRow(0, 2);
    QTest::qWait(50);
    saveScreenshot(window->grab().toImage(), QStringLiteral("connectpage"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->wiz3->lstServerList[i]->currentRow(), 2);
    EXPECT_EQ(window->wiz3->txtAddress->text(), "192.0.2.3");
}

} // namespace
