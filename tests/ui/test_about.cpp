// The About page: its painted lines, the link's colours and opening the web site.
#include "support/LauncherFixture.h"

#include "ui/AboutPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

namespace {
// Adds a synthetic mouse move to the launcher fixture, so hover can be tested without moving the
// real pointer.
class AboutTest : public LauncherFixture {
protected:
    // The mouse moving over a widget, with no button held.
    static void moveOver(QWidget* widget, QPoint at) {
        // The point is in the widget's own coordinates; the global one is worked out from it so
        // that both name the same spot.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent returns after the event is handled, so a test can check the colours on its
        // next line.
        QApplication::sendEvent(widget, &move);
    }
};

TEST_F(AboutTest, PaintsTheThanksVersionAndCredits) {
    frmBGATE& w = launcher();
    const auto& lines = w.wiz4->lines();
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0].text, "Thanks for downloading Brindlegate!");
    EXPECT_FALSE(lines[0].bold);
    EXPECT_TRUE(lines[1].bold);
    EXPECT_EQ(lines[3].text, "Brindlegate v3.3");
    EXPECT_TRUE(lines[3].underline);
    int boldOrUnderlined = 0;
    for (const auto& line : lines)
        boldOrUnderlined += line.bold || line.underline;
    EXPECT_EQ(boldOrUnderlined, 2);
    for (const char* role : {"Programmer:", "Graphic Artist:", "List Server Research:",
                             "Delist Window Icon:", "Beta Testers:"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            // The role may stand on any line; only its start is compared, so the names after it
            // are free to change.
            return line.text.startsWith(QLatin1String(role));
        })) << role;

    // Painting twice gives the same page; the text is really drawn.
    w.cmdAbout->click();
    const QImage first = w.wiz4->grab().toImage();
    const QImage second = w.wiz4->grab().toImage();
    EXPECT_EQ(first, second);
    // Going through rgb() reduces the palette colour to the same 8-bit form as a pixel's; QColor's
    // comparison also looks at the colour model and the finer channel values.
    const QColor face(w.wiz4->palette().color(QPalette::Button).rgb());
    int inked = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 250; ++x)
            inked += QColor(first.pixel(x, y)) != face;
    // The area scanned is 250 by 200, or 50,000 pixels, so more than 2% of it must differ from the
    // background.
    EXPECT_GT(inked, 1000);
}

TEST_F(AboutTest, LinkColoursFollowTheMouse) {
    frmBGATE& w = launcher();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.cmdAbout->click();
    LinkLabel* link = w.wiz4->lblURL;
    // Taken from the page, since the link's own palette is what changes during the test.
    const QPalette system = w.wiz4->palette();
    const auto textColour = [&] { return link->palette().color(QPalette::WindowText); };
    EXPECT_EQ(textColour(), system.color(QPalette::Highlight));
    EXPECT_EQ(link->palette().color(QPalette::Window), system.color(QPalette::Button));
    EXPECT_TRUE(link->font().bold());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->text(), "Click here to go to www.thornfield.example!");

    moveOver(link, QPoint(20, 5));
    EXPECT_TRUE(w.wiz4->linkHovered());
    EXPECT_EQ(textColour(), system.color(QPalette::HighlightedText));
    EXPECT_EQ(link->palette().color(QPalette::Window), system.color(QPalette::Highlight));
    moveOver(w.wiz4->Image1, QPoint(5, 5)); // over an icon: no change
    EXPECT_TRUE(w.wiz4->linkHovered());
    // The page's bare surface ends the hover, unlike the icon above.
    moveOver(w.wiz4, QPoint(200, 100));
    EXPECT_FALSE(w.wiz4->linkHovered());
    EXPECT_EQ(textColour(), system.color(QPalette::Highlight));

    moveOver(link, QPoint(20, 5));
    EXPECT_TRUE(w.wiz4->linkHovered());
    w.cmdAbout->click(); // hidden page keeps the hover colours
    EXPECT_TRUE(w.wiz4->linkHovered());
    moveOver(&w, QPoint(100, 255)); // the window's own surface
    EXPECT_FALSE(w.wiz4->linkHovered());
}

// The desktop's open action runs xdg-open from the PATH; the test puts its own there.
class OpenWebSiteTest : public AboutTest {
protected:
    void SetUp() override {
        AboutTest::SetUp();
        // Saved before the fatal check below: TearDown runs even when SetUp fails, and would
        // otherwise put back an empty PATH.
        savedPath = qgetenv("PATH");
        ASSERT_TRUE(bin.isValid());
    }
    void TearDown() override { qputenv("PATH", savedPath); }
    // Each test has its own fixture object, so this folder starts out empty every time.
    QTemporaryDir bin;
    QByteArray savedPath;
};

// Puts a script named xdg-open in the PATH that logs its first argument, then clicks the link and
// compares the log with the stored address.
TEST_F(OpenWebSiteTest, OpensTheWebSiteSettingInTheBrowser) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the browser is the desktop's xdg-open only on Linux";
#endif
    store("Settings/WebSite", "https://players.example/news");
    const QString log = bin.filePath("opened.txt");
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script needs nothing from the replaced PATH: /bin/sh is absolute and printf is built
    // into the usual shells. Appending means that a second start would add a line instead of
    // hiding the first.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log).toUtf8());
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.path().toLocal8Bit());
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz4->lblURL->text(), "Click here to go to players.example!");
    w.cmdAbout->click();
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    QFile opened(log);
    // The opener is a process of its own, so its log appears some time after the click. The loop
    // waits up to 250 times 20 ms, about 5 seconds, and keeps handling events meanwhile.
    for (int i = 0; i < 250 && !opened.exists(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), "https://players.example/news\n");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(OpenWebSiteTest, NoBrowserShowsTheErrorOncePerClick) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the browser is the desktop's xdg-open only on Linux";
#endif
    qputenv("PATH", bin.path().toLocal8Bit()); // nothing there can open a web address
    frmBGATE& w = launcher();
    w.cmdAbout->click();
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    // Two clicks give two boxes, so a first failure does not silence the next. Fatal, because the
    // first box is read below.
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes[0].text, "Error lauching web borwser.");
    EXPECT_EQ(messages.boxes[0].title, "Brindlegate");
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
    // The failure leaves the page open.
    EXPECT_FALSE(w.wiz4->isHidden());
}
} // namespace
