// The sunken frames, the separator and the side-bar fallback, read off rendered pixels.
#include "support/LauncherFixture.h"

#include "ui/Controls.h"
#include "ui/modDAV3D.h"

#include <QPainter>

namespace {
// A container that frames its one child.
class FramedBox : public QWidget {
public:
    // White, grey, yellow and blue are all different, so a single pixel tells whether it belongs
    // to the background, the shadow, the highlight or the child.
    explicit FramedBox(QRect childPlace) {
        resize(60, 40);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::Dark, QColor(128, 128, 128));
        p.setColor(QPalette::Light, QColor(255, 255, 0));
        setPalette(p);
        // Owned by the box through the Qt parent, so it needs no deleting.
        child = new QWidget(this);
        child->setGeometry(childPlace);
        child->setAutoFillBackground(true);
        QPalette c = child->palette();
        c.setColor(QPalette::Window, Qt::blue);
        child->setPalette(c);
    }
    QWidget* child;

protected:
    // The frame is drawn on the parent, around the child's geometry. Qt paints the child
    // afterwards, which is why the child covers its own place.
    void paintEvent(QPaintEvent*) override { DrawSunkenFrame(this, child); }
};

// These two must stay equal to the Dark and Light colours set in FramedBox.
const QColor kShadow(128, 128, 128);
const QColor kHighlight(255, 255, 0);

TEST(SunkenFrame, ShadowLeftAndTopHighlightRightAndBottom) {
    FramedBox box(QRect(10, 10, 20, 8));
    const QImage image = box.grab().toImage();
    // Columns 9 and 30, rows 9 and 18 surround the control at 10..29 x 10..17.
    for (int y = 9; y <= 18; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(QColor(image.pixel(9, y)), kShadow);     // left, both corners included
        EXPECT_EQ(QColor(image.pixel(30, y)), kHighlight); // right
    }
    for (int x = 9; x <= 30; ++x) {
        SCOPED_TRACE(x);
        // The corners where two colours meet are settled here: the top right one belongs to the
        // highlight and the bottom left one to the shadow.
        EXPECT_EQ(QColor(image.pixel(x, 9)), x == 30 ? kHighlight : kShadow);
        EXPECT_EQ(QColor(image.pixel(x, 18)), x == 9 ? kShadow : kHighlight);
    }
    EXPECT_EQ(QColor(image.pixel(15, 12)), QColor(Qt::blue)); // the control covers its own place
    EXPECT_EQ(QColor(image.pixel(8, 12)), QColor(Qt::white)); // nothing beyond the frame
    EXPECT_EQ(QColor(image.pixel(31, 19)), QColor(Qt::white));
}

TEST(SunkenFrame, AControlAtTheLeftEdgeLosesOnlyTheLeftLine) {
    // The left line would fall on column -1, outside the box. The top line still starts at column
    // 0, the right line is at 0 + 20 = 20 and the bottom one at row 10 + 8 = 18.
    FramedBox box(QRect(0, 10, 20, 8));
    const QImage image = box.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 9)), kShadow);
    EXPECT_EQ(QColor(image.pixel(20, 12)), kHighlight);
    EXPECT_EQ(QColor(image.pixel(5, 18)), kHighlight);
}

TEST(SunkenFrame, ADisabledControlGetsTheSameFrame) {
    FramedBox on(QRect(10, 10, 20, 8));
    FramedBox off(QRect(10, 10, 20, 8));
    off.child->setEnabled(false);
    // The piece compared is the control with its frame: 20 + 2 wide and 8 + 2 high, starting one
    // pixel up and left of it. FramedBox sets the blue for every palette state, so disabling does
    // not change the fill.
    EXPECT_EQ(on.grab().toImage().copy(9, 9, 22, 10), off.grab().toImage().copy(9, 9, 22, 10));
}

// A suite of its own, since googletest does not allow TEST and TEST_F to be mixed under one suite
// name.
class WindowPaintTest : public LauncherFixture {};

TEST_F(WindowPaintTest, SeparatorFramesAndSideBarFallback) {
    frmBGATE& w = launcher();
    // Emptied before the grab, because the side bar must hold imgMain's picture once the window
    // has been rendered.
    w.imgSideBar->setPixmap(QPixmap());
    const QImage image = w.grab().toImage();
    EXPECT_EQ(w.imgSideBar->pixmap().toImage(), w.imgMain->pixmap().toImage());
    const QColor shadow(w.palette().color(QPalette::Dark).rgb());
    const QColor highlight(w.palette().color(QPalette::Light).rgb());
    // The separator is a shadow row above a highlight row, probed at both ends and in between.
    // Column 463, checked below, is the first one past it.
    for (int x : {8, 200, 462}) {
        EXPECT_EQ(QColor(image.pixel(x, 248)), shadow) << x;
        EXPECT_EQ(QColor(image.pixel(x, 249)), highlight) << x;
    }
    EXPECT_NE(QColor(image.pixel(463, 248)), shadow);
    // The frame round btnNext (303,264 75x25): shadow above, highlight to the right.
    EXPECT_EQ(QColor(image.pixel(340, 263)), shadow);
    // 303 + 75 = 378 is the first column past the button, and row 276 lies within its rows 264 to
    // 288.
    EXPECT_EQ(QColor(image.pixel(378, 276)), highlight);
    // The side bar's frame at its left and bottom.
    EXPECT_EQ(QColor(image.pixel(7, 100)), shadow);
    EXPECT_EQ(QColor(image.pixel(60, 238)), highlight);
}

TEST_F(WindowPaintTest, PagesFrameTheirButtonsWhenShown) {
    frmBGATE& w = launcher();
    w.btnNext->click();
    const QColor shadow(w.palette().color(QPalette::Dark).rgb());
    const QColor highlight(w.palette().color(QPalette::Light).rgb());
    const QImage server = w.wiz2->grab().toImage();
    for (QWidget* control :
         {static_cast<QWidget*>(w.wiz2->btnLevel), static_cast<QWidget*>(w.wiz2->btnCopy),
          static_cast<QWidget*>(w.wiz2->chkList), static_cast<QWidget*>(w.wiz2->optMode[4])}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect r = control->geometry();
        EXPECT_EQ(QColor(server.pixel(r.left() - 1, r.center().y())), shadow);
        // QRect::right() is the last column inside, so one more is the frame: a control at 10 that
        // is 20 wide has right() 29 and its highlight at 30.
        EXPECT_EQ(QColor(server.pixel(r.right() + 1, r.center().y())), highlight);
    }
    w.btnBack->click();
    // The second choice on the first page makes Next lead to wiz3 instead of wiz2.
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    const QImage connect = w.wiz3->grab().toImage();
    for (QWidget* control :
         {static_cast<QWidget*>(w.wiz3->cmdRefreshList), static_cast<QWidget*>(w.wiz3->chkOpen),
          static_cast<QWidget*>(w.wiz3->chkTSF)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect r = control->geometry();
        // Here the lines above and below are probed, where the loop for the other page looked left
        // and right.
        EXPECT_EQ(QColor(connect.pixel(r.center().x(), r.top() - 1)), shadow);
        EXPECT_EQ(QColor(connect.pixel(r.center().x(), r.bottom() + 1)), highlight);
    }
}
} // namespace
