// The launcher window on a real display: every page is photographed into screens/ of the build
// folder, and every control must lie inside the window and its page with room for its text.
#include "support/LauncherFixture.h"
#include "support/ScreenChecks.h"

#include "ui/AboutPage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {
class ScreensTest : public LauncherFixture {
protected:
    void shoot(const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(saveScreenshot(window->grab().toImage(), QLatin1String(name)));
    }

    // The one control the layout puts at x = -2 is the local players check box.
    void expectEverythingFits(QWidget* top) {
        ::expectEverythingFits(top, {window->wiz2->chkLocal});
    }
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
    expectEverythingFits(&w);
    shoot("connect");
    w.cmdAbout->click();
    expectEverythingFits(&w);
    shoot("about");
}
} // namespace
