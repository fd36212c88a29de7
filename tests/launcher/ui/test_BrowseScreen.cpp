// The level picker on a real (virtual) display: photographed into screens/ of the build folder,
// every control inside the client area and every caption with room for its text.
#include "BrowseFixture.h"
#include "support/ScreenChecks.h"

#include <QApplication>
#include <QTest>

namespace {

using BrowseScreen = BrowseFixture;

TEST_F(BrowseScreen, EverythingFitsAndThePhotographIsTaken) {
    frmBrowse& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    expectEverythingFits(&w);
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(w.grab().toImage(), QStringLiteral("frmBrowse")));
}

} // namespace
