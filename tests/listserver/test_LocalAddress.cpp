// The local address on the server setup page of the real launcher window.
#include "ListServerWindowTest.h"
#include "ui/LocalAddress.h"

#include <QClipboard>
#include <QGuiApplication>

// Claims the loopback numbers 140 to 179 for this program, since NextAddress adds 0 to 39.
const int kAddressBase = 140;

namespace {

TEST(IsUsableAddress, RefusesExactlyTheFourTexts) {
    for (const char* bad : {"", "127.0.0.1", "255.255.255.255", "0.0.0.0"})
        EXPECT_FALSE(IsUsableAddress(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"192.0.2.1", " 127.0.0.1", "127.0.0.1 ", "127.0.0.2", "x"})
        EXPECT_TRUE(IsUsableAddress(QString::fromLatin1(good))) << good;
}

// What comes back depends on the machine running the test, so an empty answer is accepted and only
// a non-empty one is checked.
TEST(FirstUsableIPv4, IsEmptyOrAUsableDottedAddress) {
    const QString address = FirstUsableIPv4();
    if (!address.isEmpty()) {
        EXPECT_TRUE(IsUsableAddress(address));
        EXPECT_EQ(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol);
        EXPECT_FALSE(QHostAddress(address).isLoopback());
    }
}

using LocalAddress = ListServerWindowTest;

// The service set in SetUp reads the fixture's localIP at each call, so assigning it between
// clicks changes what the window is told next.
TEST_F(LocalAddress, UsableAtStartUpIsShownAndCopied) {
    localIP = "192.0.2.10";
    openWindow();
    EXPECT_EQ(window->lblIP->text(), "192.0.2.10");
    EXPECT_TRUE(window->btnCopy->isEnabled());
    // Emptied first, so that the text found below can only come from the click.
    QGuiApplication::clipboard()->clear();
    window->btnCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "192.0.2.10");
    // A click while the machine has lost its address keeps the one shown.
    localIP = "127.0.0.1";
    QTest::mouseClick(window->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->lblIP->text(), "192.0.2.10");
    EXPECT_TRUE(window->btnCopy->isEnabled());
    EXPECT_TRUE(toolStarts.isEmpty());
    // A new usable reading replaces it.
    localIP = "198.51.100.7";
    QTest::mouseClick(window->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->lblIP->text(), "198.51.100.7");
}

// The first failed click only changes the label; once that reads "Still Unable", each further
// failed click starts the tool once, so two clicks leave two entries. A usable reading ends this
// state.
TEST_F(LocalAddress, UnusableGoesThroughStillUnableToTheTool) {
    localIP = "127.0.0.1";
    openWindow();
    EXPECT_EQ(window->lblIP->text(), "Unable to determine. Click here.");
    EXPECT_FALSE(window->btnCopy->isEnabled());
    localIP = "0.0.0.0";
    QTest::mouseClick(window->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->lblIP->text(), "Still Unable to determine. Click here.");
    EXPECT_FALSE(window->btnCopy->isEnabled());
    EXPECT_TRUE(toolStarts.isEmpty());
    localIP = "";
    QTest::mouseClick(window->lblIP, Qt::LeftButton);
    QTest::mouseClick(window->lblIP, Qt::LeftButton);
    EXPECT_EQ(toolStarts, QStringList({"winipcfg.exe", "winipcfg.exe"}));
    EXPECT_EQ(window->lblIP->text(), "Still Unable to determine. Click here.");
    localIP = "192.0.2.33";
    QTest::mouseClick(window->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->lblIP->text(), "192.0.2.33");
    EXPECT_TRUE(window->btnCopy->isEnabled());
}

// There is no result to look at: the test passes when the call returns.
TEST(LocalAddressTool, AnAbsentToolFailsSilently) {
    LocalAddressView::StartDetached(QStringLiteral("winipcfg.exe")); // not on this system
    SUCCEED();
}

} // namespace
