// Form1 on a real X display (Xvfb): its size and place, the list, the drag strip and close
// box with their overlap, the shape from a mask and the skin, checked on the screen's pixels.
#include "chattool/support/AnsweringBoxes.h"
#include "chattool/support/Bitmap.h"
#include "chattool/support/HangGuard.h"
#ifndef _WIN32
#include "chattool/support/UnreadableFiles.h"
#endif
#include "chattool/support/WaitFor.h"
#include "window/Form1.h"
#include "window/Shape.h"
#include "window/SkinFormLoader.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using glimmer::Form1;

namespace {

// The ticks are not under test here; this game is never found, and the timers are stopped.
class NoGame : public glimmer::GameAccess {
public:
    glimmer::GameOpening open() override { return {}; }
};

class Form1Window : public ::testing::Test {
protected:
    Form1Window() : form(game, boxes, random, directory.path()) {}

    std::optional<QString> load() {
        auto error = form.Form_Load();
        form.Timer1->stop();
        form.Effect->stop();
        return error;
    }
    void showAndWait() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Shows the window in front of a white one that reaches 20 pixels beyond it on every side.
    void showOverWhite(QWidget& backdrop) {
        backdrop.setWindowFlags(Qt::FramelessWindowHint);
        backdrop.setStyleSheet("background: white");
        backdrop.setAutoFillBackground(true);
        backdrop.setGeometry(QRect(form.pos() - QPoint(20, 20), form.size() + QSize(40, 40)));
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        showAndWait();
        form.raise();
    }
    std::string file(const char* name) const {
        return QFile::encodeName(directory.filePath(QLatin1String(name))).toStdString();
    }
    void copyLibrary(const char* from) {
        ASSERT_TRUE(QFile::copy(QFile::decodeName(from),
                                directory.filePath(glimmer::skinFormLibraryName())));
    }
    // What the screen shows at a point of the window.
    QRgb screenAt(QPoint local) {
        const QPoint global = form.mapToGlobal(local);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixel(global) & 0xFFFFFF;
    }
    // What the screen shows there once the X server has drawn it: the expected colour as soon
    // as it is there, or after ten seconds whatever is there then (a loaded machine under Wine
    // can take seconds to draw).
    QRgb screenSettlesAt(QPoint local, QRgb expected) {
        QRgb seen = screenAt(local);
        for (QDeadlineTimer deadline(10000); seen != expected && !deadline.hasExpired();) {
            QTest::qWait(10);
            seen = screenAt(local);
        }
        return seen;
    }
    QRgb formAt(QPoint local) { return form.grab().toImage().pixel(local) & 0xFFFFFF; }

    QTemporaryDir directory;
    NoGame game;
    AnsweringBoxes boxes;
    glimmer::RunGenerator random;
    Form1 form;
};

TEST_F(Form1Window, PlainWindowOfItsSizeCentredWithTheBlackShapesAndTheList) {
    ASSERT_FALSE(load());
    showAndWait();
    EXPECT_EQ(form.size(), QSize(137, 64));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Glimmer"));
    EXPECT_FALSE(form.windowIcon().isNull());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_TRUE(form.mask().isEmpty());

    EXPECT_EQ(form.Shape2->geometry(), QRect(0, 0, 137, 17));
    EXPECT_EQ(form.Shape1->geometry(), QRect(0, 16, 137, 49));
    EXPECT_EQ(form.List1->geometry(), QRect(8, 24, 121, 32));
    ASSERT_EQ(form.List1->count(), 2);
    EXPECT_EQ(form.List1->item(0)->text(), QStringLiteral("Set Glimmer to On"));
    EXPECT_EQ(form.List1->item(1)->text(), QStringLiteral("Set Glimmer to Off"));
    EXPECT_TRUE(form.List1->selectedItems().isEmpty());
    EXPECT_FALSE(form.Text1->isVisible());

    // Black strip and body, rounded away at the corners; the list black with orange text.
    EXPECT_EQ(screenSettlesAt({68, 8}, 0x000000u), 0x000000u);
    EXPECT_EQ(screenSettlesAt({68, 60}, 0x000000u), 0x000000u);
    const QImage list = form.List1->grab().toImage();
    int orange = 0, black = 0;
    for (int y = 0; y < list.height(); ++y) {
        for (int x = 0; x < list.width(); ++x) {
            const QRgb p = list.pixel(x, y) & 0xFFFFFF;
            orange += qRed(p) > 200 && qGreen(p) > 90 && qGreen(p) < 160 && qBlue(p) < 60;
            black += p == 0;
        }
    }
    EXPECT_GT(orange, 40) << "no orange text";
    EXPECT_GT(black, list.width() * list.height() / 2) << "not a black list";
    const QImage whole = form.grab().toImage();
    EXPECT_NE(whole.pixel(0, 0) & 0xFFFFFF, 0u) << "the corner is not rounded";
    // Its photograph, beside the launcher's.
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    EXPECT_TRUE(whole.save(QStringLiteral(SCREENS_DIR "/glimmerchat.png")));
}

TEST_F(Form1Window, TheDragStripLiesOverTheCloseBoxWhereTheyOverlap) {
    ASSERT_FALSE(load());
    showAndWait();
    EXPECT_EQ(form.Label1->geometry(), QRect(8, 0, 119, 13));
    EXPECT_EQ(form.Label2->geometry(), QRect(120, 0, 13, 13));
    for (const int x : {8, 60, 120, 126}) {
        EXPECT_EQ(form.childAt(x, 6), form.Label1) << x;
    }
    for (const int x : {127, 132}) {
        EXPECT_EQ(form.childAt(x, 6), form.Label2) << x;
    }

    QSignalSpy moves(&form, &Form1::moveStarted);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(123, 6));
    EXPECT_EQ(moves.count(), 1) << "a press in the overlap starts a drag";
    QTest::qWait(20);
    EXPECT_TRUE(form.isVisible()) << "a click in the overlap closed the tool";

    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(130, 6));
    EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }));
}

TEST_F(Form1Window, AnyMouseButtonOnTheStripStartsTheMove) {
    ASSERT_FALSE(load());
    showAndWait();
    QSignalSpy moves(&form, &Form1::moveStarted);
    for (const auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(form.windowHandle(), button, {}, QPoint(40, 6));
        QTest::mouseRelease(form.windowHandle(), button, {}, QPoint(40, 6));
    }
    EXPECT_EQ(moves.count(), 3);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Form1Window, TheMaskShapesTheWindow) {
    // White outside; inside a black body with a notch cut out of its top-left corner.
    writeBitmap(file("mainmask.bmp"), 137, 64, [](int x, int y) {
        const bool inside = x >= 4 && x < 133 && y >= 2 && y < 62 && !(x < 30 && y < 20);
        return inside ? 0x000000u : 0xFFFFFFu;
    });
    copyLibrary(SKINFORM_PATH);
    ASSERT_FALSE(load());
    QRegion expected(4, 2, 129, 60);
    expected -= QRegion(4, 2, 26, 18);
    EXPECT_TRUE((form.mask() ^ expected).isEmpty());

    // A white window behind shows through where the mask cuts the window away.
    QWidget backdrop;
    ASSERT_NO_FATAL_FAILURE(showOverWhite(backdrop));
    EXPECT_EQ(screenSettlesAt({10, 10}, 0xFFFFFFu), 0xFFFFFFu) << "the notch is not cut away";
    EXPECT_EQ(screenSettlesAt({1, 40}, 0xFFFFFFu), 0xFFFFFFu);
    EXPECT_EQ(screenSettlesAt({68, 8}, 0x000000u), 0x000000u);
    EXPECT_EQ(screenSettlesAt({68, 60}, 0x000000u), 0x000000u);
}

TEST_F(Form1Window, AMaskThatIsAFolderCountsAsAbsent) {
    ASSERT_TRUE(QDir(directory.path()).mkdir("mainmask.bmp"));
    ASSERT_TRUE(QDir(directory.path()).mkdir("skin.bmp"));
    EXPECT_FALSE(load()) << "no library is needed for a mask that is not there";
    EXPECT_TRUE(form.mask().isEmpty());
    EXPECT_TRUE(form.Image1->pixmap().isNull());
}

TEST_F(Form1Window, AMaskWithoutItsLibraryEndsTheToolBeforeItShows) {
    writeBitmap(file("mainmask.bmp"), 4, 4, [](int x, int) { return x ? 0u : 0xFFFFFFu; });
    const auto error = load();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(glimmer::skinFormLibraryName())) << error->toStdString();
    EXPECT_TRUE(error->contains("mainmask.bmp")) << error->toStdString();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Form1Window, AMaskWithALibraryLackingTransparentFormEndsTheTool) {
    writeBitmap(file("mainmask.bmp"), 4, 4, [](int x, int) { return x ? 0u : 0xFFFFFFu; });
    copyLibrary(NO_SKINFORM_PATH);
    const auto error = load();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("TransparentForm")) << error->toStdString();
}

TEST_F(Form1Window, ARegionBeyondTheWindowIsCutToIt) {
    writeBitmap(file("mainmask.bmp"), 4, 4, [](int x, int) { return x ? 0u : 0xFFFFFFu; });
    copyLibrary(WIDE_SKINFORM_PATH);
    ASSERT_FALSE(load());
    const QRect bounds = form.mask().boundingRect();
    EXPECT_TRUE((form.mask() ^ QRegion(form.rect())).isEmpty())
        << bounds.x() << ", " << bounds.y() << ", " << bounds.width() << " x " << bounds.height();
}

TEST_F(Form1Window, TheSkinCoversTheWindowFromItsCornerBelowTheListAndLabels) {
    writeBitmap(file("skin.bmp"), 150, 70,
                [](int x, int y) { return x < 10 && y < 10 ? 0x0000FFu : 0xFF0000u; });
    ASSERT_FALSE(load());
    showAndWait();
    EXPECT_EQ(form.Image1->geometry(), QRect(0, 0, 150, 70));
    EXPECT_TRUE(form.mask().isEmpty());
    EXPECT_EQ(screenSettlesAt({3, 3}, 0x0000FFu), 0x0000FFu);
    EXPECT_EQ(screenSettlesAt({68, 8}, 0xFF0000u), 0xFF0000u);
    EXPECT_EQ(screenSettlesAt({136, 63}, 0xFF0000u), 0xFF0000u);
    EXPECT_EQ(screenSettlesAt({10, 40}, 0x000000u), 0x000000u) << "the list is not above the skin";
    EXPECT_EQ(form.childAt(40, 6), form.Label1);
    EXPECT_EQ(form.childAt(130, 6), form.Label2);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(130, 6));
    EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }));
}

TEST_F(Form1Window, ASkinThatIsNoPictureEndsTheTool) {
    writeFile(file("skin.bmp"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const auto error = load();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("skin.bmp")) << error->toStdString();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Form1Window, MaskAndSkinTogether) {
    writeBitmap(file("mainmask.bmp"), 137, 64,
                [](int x, int y) { return x < 5 && y < 5 ? 0xFFFFFFu : 0x000000u; });
    writeBitmap(file("skin.bmp"), 137, 64, [](int, int) { return 0x00FF00u; });
    copyLibrary(SKINFORM_PATH);
    ASSERT_FALSE(load());
    EXPECT_FALSE(form.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(form.mask().contains(QPoint(6, 2)));
    EXPECT_FALSE(form.Image1->pixmap().isNull());
}

// A one-bit checkerboard mask of a side the README allows, far larger than the window: the
// tool lives (the X server once refused the millions of rectangles and Qt ended the program),
// and the window takes the checkerboard's top-left 137 x 64 pixels as its shape.
class Form1LargeMask : public Form1Window, public ::testing::WithParamInterface<int> {};

TEST_P(Form1LargeMask, ShapesTheWindowFromItsCorner) {
    const int side = GetParam();
    // The top-left pixel is white: white is outside, black inside.
    writeFile(file("mainmask.bmp"),
              oneBitBitmapBytes(side, side, [](int x, int y) { return (x + y) % 2 == 0; }));
    copyLibrary(SKINFORM_PATH);
    {
        HangGuard limit("loading a " + std::to_string(side) + " x " + std::to_string(side) +
                        " mask");
        ASSERT_FALSE(load());
    }
    QRegion expected;
    for (int y = 0; y < Form1::kHeight; ++y) {
        for (int x = 1 - y % 2; x < Form1::kWidth; x += 2) {
            expected += QRect(x, y, 1, 1);
        }
    }
    EXPECT_TRUE((form.mask() ^ expected).isEmpty());

    QWidget backdrop;
    ASSERT_NO_FATAL_FAILURE(showOverWhite(backdrop));
    // Title strip and body, away from the list: the backdrop shows through at every pixel
    // whose x + y is even, the window at the next one.
    for (const QPoint at : {QPoint(68, 8), QPoint(40, 60), QPoint(100, 10), QPoint(3, 31)}) {
        SCOPED_TRACE(std::to_string(at.x()) + ", " + std::to_string(at.y()));
        EXPECT_EQ(screenSettlesAt(at, 0xFFFFFFu), 0xFFFFFFu);
        EXPECT_EQ(screenSettlesAt(at + QPoint(1, 0), 0x000000u), 0x000000u);
    }
    // Still connected to the display: another round trip to the X server works.
    QTest::qWait(50);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(QGuiApplication::primaryScreen()->grabWindow(0).isNull());
}

INSTANTIATE_TEST_SUITE_P(Sides, Form1LargeMask, ::testing::Values(2048, 4096));

#ifndef _WIN32
// A FIFO, a link to /dev/zero or a file too large to be a picture, as either file, counts as
// a file that cannot be read: the window keeps its rectangle or its black shapes, the tool
// starts, and nothing waits. No SkinForm library lies beside the tool, so a mask that were
// taken for present would end the tool with its error.
TEST(Form1UnreadablePictures, CountAsAbsentAndNeverHoldTheToolUp) {
    for (const char* name : {"mainmask.bmp", "skin.bmp"}) {
        for (const auto& kind : unreadableFiles()) {
            SCOPED_TRACE(std::string(name) + " is " + kind.kind);
            QTemporaryDir directory;
            ASSERT_TRUE(kind.make(QFile::encodeName(directory.filePath(name)).toStdString()));
            NoGame game;
            AnsweringBoxes boxes;
            glimmer::RunGenerator random;
            Form1 form(game, boxes, random, directory.path());
            std::optional<QString> error;
            {
                HangGuard limit(std::string("loading with ") + name + " as " + kind.kind);
                error = form.Form_Load();
            }
            form.Timer1->stop();
            form.Effect->stop();
            EXPECT_FALSE(error) << error->toStdString();
            EXPECT_TRUE(form.mask().isEmpty());
            EXPECT_TRUE(form.Image1->pixmap().isNull());
        }
    }
}
#endif

} // namespace
