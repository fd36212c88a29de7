// The About page: its painted lines, the link's colours and opening the web site.
#include "support/Files.h"
#include "support/LauncherFixture.h"

#include "listserver/frmUnList.h"
#include "settings/LauncherSettings.h"
#include "ui/AboutPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {
// Exercises the launcher's About page inside the whole launcher window: the lines it reports, the
// pixels it paints, the link's palette as mouse moves arrive, and the address a click hands to the
// desktop. Each test takes the window from launcher(), and most click cmdAbout to bring the page
// up. The fixture derived from this one replaces the PATH with a folder holding a scripted opener,
// so a click ends in a text file that opened() reads back. Those tests store the setting and
// arrange the opener before they ask for the window.
class AboutTest : public LauncherFixture {
protected:
    // The mouse moving over a widget, with no button held.
    static void moveOver(QWidget* widget, QPoint at) {
        // The position is in the widget's own coordinates, and the global one is derived from it
        // so that the two agree.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers at once, so the page has reacted by the time this returns and the
        // caller can check the colours without waiting. The real pointer stays where it is.
        QApplication::sendEvent(widget, &move);
    }
};

TEST_F(AboutTest, PaintsTheThanksVersionAndCredits) {
    frmBGATE& w = launcher();
    const auto& lines = w.wiz4->lines();
    // Fatal, because the checks below read fixed places in the list.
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
    // The roles are looked up by how a line starts, not by its place, so the credits may change
    // order without breaking this.
    for (const char* role : {"Programmer:", "Graphic Artist:", "List Server Research:",
                             "Delist Window Icon:", "Beta Testers:"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.text.startsWith(QLatin1String(role));
        })) << role;

    // Painting twice gives the same page; the text is really drawn.
    w.cmdAbout->click();
    const QImage first = w.wiz4->grab().toImage();
    const QImage second = w.wiz4->grab().toImage();
    EXPECT_EQ(first, second);
    // Going through rgb() drops the palette colour to plain opaque 8-bit values, the form in which
    // the pixels are read back below.
    const QColor face(w.wiz4->palette().color(QPalette::Button).rgb());
    int inked = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 250; ++x)
            inked += QColor(first.pixel(x, y)) != face;
    // The loops look at 250 x 200 = 50000 pixels and a blank page would give 0, so the threshold
    // asks for about two percent of ink without depending on the exact font.
    EXPECT_GT(inked, 1000);
}

// The page as painted, line by line: the second line is bold and the version line underlined,
// every other line plain. Each band of the page is held against the same text drawn plain,
// bold and underlined.
TEST_F(AboutTest, TheSecondLineIsPaintedBoldAndTheVersionLineUnderlined) {
    frmBGATE& w = launcher();
    w.cmdAbout->click();
    AboutPage* page = w.wiz4;
    // Images of different formats do not compare equal, so the page is brought to the format that
    // drawn() paints in.
    const QImage painted = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = page->palette().color(QPalette::Button).rgb();
    // Paints one line of text on the page's face colour with the page's own font and text colour,
    // giving the reference that a band of the page must match pixel for pixel.
    const auto drawn = [&](const QString& text, bool bold, bool underline, int height) {
        QImage image(250, height, QImage::Format_RGB32);
        image.fill(face);
        QPainter painter(&image);
        QFont f = page->font();
        f.setBold(bold);
        f.setUnderline(underline);
        painter.setFont(f);
        painter.setPen(page->palette().color(QPalette::WindowText));
        // drawText takes the baseline, so the ascent puts the top of the text at row 0 of the
        // image, where the band cut from the page has it too.
        painter.drawText(0, QFontMetrics(f).ascent(), text);
        return image;
    };
    const QStringList texts = {"Thanks for downloading Brindlegate!",
                               "Produced by the Thornfield team.", " ", "Brindlegate v3.3"};
    // These two arrays run parallel to texts: entry 1 is the bold line and entry 3 the underlined
    // one.
    const bool bold[] = {false, true, false, false};
    const bool underline[] = {false, false, false, true};
    int y = 0;
    int found = 0;
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        QFont f = page->font();
        f.setBold(bold[i]);
        // Measured with the line's own weight, since a bold font may have another height. The
        // heights add up to the top of the next band, so one wrong height would also shift every
        // band after it.
        const int height = QFontMetrics(f).height();
        // Left of the two icons, which stand at the top right.
        const QImage band = painted.copy(0, y, 250, height);
        const QImage asDesigned = drawn(texts[i], bold[i], underline[i], height);
        EXPECT_EQ(band, asDesigned);
        // A lone space leaves no ink in either weight, so the bold and plain pictures would be
        // equal and the inequality below would fail.
        if (texts[i] != " ") {
            EXPECT_NE(band, drawn(texts[i], !bold[i], underline[i], height)) << "bold differs";
            EXPECT_NE(band, drawn(texts[i], bold[i], !underline[i], height)) << "underline";
            ++found;
        }
        y += height;
    }
    // Three of the four texts have ink, so this proves that the comparisons against the wrong
    // styles really ran.
    EXPECT_EQ(found, 3);
}

TEST_F(AboutTest, LinkColoursFollowTheMouse) {
    frmBGATE& w = launcher();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.cmdAbout->click();
    LinkLabel* link = w.wiz4->lblURL;
    const QPalette system = w.wiz4->palette();
    // Reads the palette afresh at each call, because the page changes it as the mouse moves.
    const auto textColour = [&] { return link->palette().color(QPalette::WindowText); };
    // At rest the link is highlight-coloured text on the button face. Under the mouse it turns
    // into highlighted text on the highlight colour, as a selected item looks.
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
    // Only a move over the page's own surface ends the hover; the icon above did not.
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

// The desktop's open action runs xdg-open from the PATH; the test puts its own there. The
// platform looks the opener up once per program, so every test uses the same folder.
class OpenWebSiteTest : public AboutTest {
protected:
    // PATH is saved before the fatal check, because TearDown runs even when SetUp fails and must
    // have the real value to put back.
    void SetUp() override {
        AboutTest::SetUp();
        savedPath = qgetenv("PATH");
        ASSERT_TRUE(bin().isValid());
        // The folder is shared and the opener appends, so an address left by an earlier test would
        // otherwise show up in this one.
        QFile::remove(log());
        // The PATH is replaced, not extended, so the desktop's real xdg-open cannot be found.
        qputenv("PATH", bin().path().toLocal8Bit());
    }
    void TearDown() override { qputenv("PATH", savedPath); }
    static QTemporaryDir& bin() {
        // Created at first use and removed when the program ends, so its path stays the same for
        // all the tests in between.
        static QTemporaryDir dir;
        return dir;
    }
    static QString log() { return bin().filePath("opened.txt"); }
    // An opener that writes down the address it was given.
    static void installOpener() {
        QFile opener(bin().filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // arg() fills in only %1 and leaves %s for printf, which shells commonly have built in and
        // so need no PATH for. Because the script appends, a second opening would add a second
        // line and fail the comparison with a single address.
        opener.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log()).toUtf8());
        opener.close();
        // Without the execute permission the file would not be taken for a program.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What the opener wrote down, once it has written a whole line: the shell makes the file
    // before it writes into it.
    static QByteArray opened() {
        // The opener is a process of its own and may still be running when the click returns.
        // After 20 seconds a readable text is returned in place of an address, so the failed
        // comparison explains itself.
        if (!QTest::qWaitFor([] { return readFile(log()).endsWith('\n'); }, 20000))
            return QByteArray("(nothing opened)");
        return readFile(log());
    }
    QByteArray savedPath;
};

TEST_F(OpenWebSiteTest, OpensTheWebSiteSettingInTheBrowser) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the browser is the desktop's xdg-open only on Linux";
#endif
    store("Settings/WebSite", "https://players.example/news");
    installOpener();
    frmBGATE& w = launcher();
    // The caption shows the host alone, without the scheme and "/news", while the click below must
    // open the whole address.
    EXPECT_EQ(w.wiz4->lblURL->text(), "Click here to go to players.example!");
    w.cmdAbout->click();
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    EXPECT_EQ(opened(), "https://players.example/news\n");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(OpenWebSiteTest, AWebSiteWithoutASchemeShowsItsHostAndOpensAsHttp) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the browser is the desktop's xdg-open only on Linux";
#endif
    store("Settings/WebSite", "www.example.org");
    installOpener();
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz4->lblURL->text(), "Click here to go to www.example.org!");
    // The same host also stands in the credits, so both places must follow the setting.
    EXPECT_EQ(w.wiz4->lines()[11].text,
              "Thanks to www.example.org for giving us a home on the web,");
    w.cmdAbout->click();
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    EXPECT_EQ(opened(), "http://www.example.org\n");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST(WebSiteUrl, AddsHttpOnlyWhereTheSchemeIsMissing) {
    // The third case has a colon but no scheme: read strictly as a URL, "players.example" would be
    // the scheme of "players.example:8080/x". The second shows that surrounding blanks are
    // dropped.
    const struct {
        const char* setting;
        const char* url;
    } cases[] = {{"www.example.org", "http://www.example.org"},
                 {" players.example/news ", "http://players.example/news"},
                 {"players.example:8080/x", "http://players.example:8080/x"},
                 {"https://secure.example/", "https://secure.example/"},
                 {"http://plain.example", "http://plain.example"}};
    for (const auto& c : cases)
        EXPECT_EQ(LauncherSettings::webSiteUrl(QLatin1String(c.setting)).toString(),
                  QLatin1String(c.url))
            << c.setting;
}

TEST_F(AboutTest, TheListingIconIsTheListingWindowsIcon) {
    frmBGATE& w = launcher();
    const QImage shown = w.wiz4->Image2->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage listing =
        w.UnList->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, listing);
    // The two windows must have different icons, or the equality above would hold even if the page
    // showed the launcher's icon twice.
    EXPECT_NE(shown,
              w.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32));
    const QImage own = w.wiz4->Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(own, w.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(OpenWebSiteTest, NoBrowserShowsTheErrorOncePerClick) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the browser is the desktop's xdg-open only on Linux";
#endif
    // An earlier test may have left its opener in the shared folder.
    QFile::remove(bin().filePath("xdg-open")); // nothing on the PATH can open a web address
    frmBGATE& w = launcher();
    w.cmdAbout->click();
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    QTest::mouseClick(w.wiz4->lblURL, Qt::LeftButton);
    // One box for each of the two clicks. Fatal, because the first box is read next.
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes[0].text, "Error lauching web borwser.");
    EXPECT_EQ(messages.boxes[0].title, "Brindlegate");
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_FALSE(w.wiz4->isHidden());
}
} // namespace
