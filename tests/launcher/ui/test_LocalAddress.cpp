// The local address on the server setup page of the real launcher window.
#include "launcher/listserver/ListServerWindowTest.h"
#include "support/Files.h"
#include "ui/LocalAddress.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkInterface>

const int kAddressBase = kLoopbackLocalAddress;

namespace {

TEST(IsUsableAddress, RefusesExactlyTheFourTexts) {
    for (const char* bad : {"", "127.0.0.1", "255.255.255.255", "0.0.0.0"})
        EXPECT_FALSE(IsUsableAddress(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"192.0.2.1", " 127.0.0.1", "127.0.0.1 ", "127.0.0.2", "x"})
        EXPECT_TRUE(IsUsableAddress(QString::fromLatin1(good))) << good;
}

// The IPv4 addresses of this machine's interfaces that are up and not loopback.
QStringList machineAddresses() {
    QStringList addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                addresses << entry.ip().toString();
    }
    return addresses;
}

TEST(FirstUsableIPv4, IsOneOfTheMachinesAddresses) {
    const QStringList machine = machineAddresses();
    if (machine.isEmpty()) {
        EXPECT_EQ(firstUsableIPv4(), "");
        GTEST_SKIP() << "this machine has no IPv4 address outside loopback on an interface that "
                        "is up, so there is no address to find";
    }
    const QString address = firstUsableIPv4();
    EXPECT_TRUE(machine.contains(address)) << address.toStdString();
    EXPECT_TRUE(IsUsableAddress(address));
}

// The launcher's list connection gives the machine's address, not a stand-in.
TEST(FirstUsableIPv4, IsWhatTheListConnectionGives) {
    EXPECT_EQ(Winsock().LocalIP(), firstUsableIPv4());
}

using LocalAddress = ListServerWindowTest;

TEST_F(LocalAddress, UsableAtStartUpIsShownAndCopied) {
    localIP = "192.0.2.10";
    openWindow();
    EXPECT_EQ(window->wiz2->lblIP->text(), "192.0.2.10");
    EXPECT_TRUE(window->wiz2->btnCopy->isEnabled());
    QGuiApplication::clipboard()->clear();
    window->wiz2->btnCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "192.0.2.10");
    // A click while the machine has lost its address keeps the one shown.
    localIP = "127.0.0.1";
    QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->wiz2->lblIP->text(), "192.0.2.10");
    EXPECT_TRUE(window->wiz2->btnCopy->isEnabled());
    EXPECT_TRUE(toolStarts.isEmpty());
    // A new usable reading replaces it.
    localIP = "198.51.100.7";
    QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->wiz2->lblIP->text(), "198.51.100.7");
}

TEST_F(LocalAddress, UnusableGoesThroughStillUnableToTheTool) {
    localIP = "127.0.0.1";
    openWindow();
    EXPECT_EQ(window->wiz2->lblIP->text(), "Unable to determine. Click here.");
    EXPECT_FALSE(window->wiz2->btnCopy->isEnabled());
    localIP = "0.0.0.0";
    QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->wiz2->lblIP->text(), "Still Unable to determine. Click here.");
    EXPECT_FALSE(window->wiz2->btnCopy->isEnabled());
    EXPECT_TRUE(toolStarts.isEmpty());
    localIP = "";
    QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
    QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
    EXPECT_EQ(toolStarts, QStringList({"winipcfg.exe", "winipcfg.exe"}));
    EXPECT_EQ(window->wiz2->lblIP->text(), "Still Unable to determine. Click here.");
    localIP = "192.0.2.33";
    QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
    EXPECT_EQ(window->wiz2->lblIP->text(), "192.0.2.33");
    EXPECT_TRUE(window->wiz2->btnCopy->isEnabled());
}

// Where winipcfg.exe cannot be started (no Windows since XP has it), the Windows build opens the
// network connections window instead; where that fails too, nothing is said.
TEST_F(LocalAddress, AToolThatCannotBeStartedGivesWayToTheNetworkConnectionsWindow) {
    localIP = "";
    toolsFail = true;
    openWindow();
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(window->wiz2->lblIP, Qt::LeftButton);
#ifdef Q_OS_WIN
    const QStringList eachTime{"winipcfg.exe", "control.exe ncpa.cpl"};
#else
    const QStringList eachTime{"winipcfg.exe"};
#endif
    EXPECT_EQ(toolStarts, eachTime + eachTime);
    EXPECT_EQ(window->wiz2->lblIP->text(), "Still Unable to determine. Click here.");
    EXPECT_FALSE(window->wiz2->btnCopy->isEnabled());
}

// The IP configuration tool is found on the PATH and started without waiting for it.
TEST(LocalAddressTool, StartsWithoutWaitingAndAnAbsentOneFailsSilently) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in tool is a shell script, which only Linux runs by its name";
#endif
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    EXPECT_FALSE(LocalAddressView::startDetached(QStringLiteral("winipcfg.exe")));

    // The tool ends only once the test lets it (or after a minute): a start that waited for
    // it would find "ended" in its log.
    const QString log = bin.filePath("log.txt");
    const QString gate = bin.filePath("may-end");
    QFile tool(bin.filePath("winipcfg.exe"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n"
                              "i=0; while [ ! -e '%2' ] && [ $i -lt 600 ]; do "
                              "/bin/sleep 0.1; i=$((i+1)); done\n"
                              "echo ended >> '%1'\n")
                   .arg(log, gate)
                   .toUtf8());
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(LocalAddressView::startDetached(QStringLiteral("winipcfg.exe")));
    qputenv("PATH", savedPath);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(log), QByteArray("started\n"), 20000);
    ASSERT_TRUE(writeFile(gate, {}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(log), QByteArray("started\nended\n"), 20000);
}

} // namespace
