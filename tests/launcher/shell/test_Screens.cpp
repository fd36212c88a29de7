// The launcher window on a real display: every page is photographed into screens/ of the build
// folder, and every control must lie inside the window and its page with room for its text.
// The connect page is photographed with the public games of a fake list server.
#include "FakeListServer.h"
#include "support/LauncherFixture.h"
#include "support/ScreenChecks.h"
#include "support/TestLoopback.h"

#include "ui/AboutPage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// A list server's reply as the public list has it: games of the three kinds the game lists
// itself, one of them a TSF game that the page leaves out unless TSF is pressed, and two
// announced by this launcher.
const QByteArray kPublicGames =
    "192.0.2.11:10052 local public ctf 1.23   2:15 [6/16] Carrot Island CTF\r\n"
    "198.51.100.7:10052 mirror public battle 1.23   0:42 [3/32] Diamondus Brawl\r\n"
    "203.0.113.25:10052 local public treasure 1.23   1:05 [2/8] Gem Hunt\r\n"
    "192.0.2.40:10052 local public ctf 1.24   3:30 [9/24] TSF Weekend League\r\n"
    "198.51.100.61:10052 local public unknown x [0/0] Sunday Sprint Race\r\n"
    "203.0.113.9:10052 mirror public battle 1.22   12:08 [1/16] Medivo Nights\r\n"
    "192.0.2.77:10052 local public unknown x [0/0] Friends Welcome Coop\r\n";

class ScreensTest : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        ASSERT_TRUE(listServer.start());
        listServer.setListReply(kPublicGames);
        store(QStringLiteral("Settings/PrimaryListServer"), listServer.address().toString());
    }

    QStringList column(int i) const {
        QStringList rows;
        for (int r = 0; r < window->wiz3->lstServerList[i]->count(); ++r)
            rows << window->wiz3->lstServerList[i]->item(r)->text();
        return rows;
    }

    void shoot(const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(saveScreenshot(window->grab().toImage(), QLatin1String(name)));
    }

    // The one control the layout puts at x = -2 is the local players check box.
    void expectEverythingFits(QWidget* top) {
        ::expectEverythingFits(top, {window->wiz2->chkLocal});
    }

    FakeListServer listServer{testLoopback(kLoopbackScreens)};
};

TEST_F(ScreensTest, EveryPageFitsAndIsPhotographed) {
    frmBGATE& w = launcher();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Centred on the screen.
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - screen.center().x()), 16);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - screen.center().y()), 40);
    EXPECT_EQ(w.size(), QSize(471, 297));

    expectEverythingFits(&w);
    shoot("choice");
    w.btnNext->click();
    expectEverythingFits(&w);
    shoot("server-setup");
    w.wiz2->optMode[1]->click();
    shoot("server-setup-coop");
    w.btnBack->click();
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    // The page as a player sees it once the list has come: every public game but the TSF one.
    QTRY_COMPARE_WITH_TIMEOUT(w.wiz3->lstServerList[0]->count(), 6, 10000);
    EXPECT_EQ(column(0), QStringList({"Carrot Island CTF", "Diamondus Brawl", "Gem Hunt",
                                      "Sunday Sprint", "Medivo Nights", "Friends Welcome"}));
    EXPECT_EQ(column(1), QStringList({"CTF", "Battle", "Treas", "Race", "Battle", "Coop"}));
    EXPECT_EQ(listServer.listConnections(), 1);
    expectEverythingFits(&w);
    shoot("connect");
    w.cmdAbout->click();
    expectEverythingFits(&w);
    shoot("about");
}
} // namespace
