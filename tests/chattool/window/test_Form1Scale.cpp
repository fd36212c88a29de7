// Form1 on a screen of scale 2 (Qt's offscreen platform with QT_SCALE_FACTOR=2): a user's skin
// shows each of its pixels as a block of 2 x 2, never smoothed.
#include "chattool/support/AnsweringBoxes.h"
#include "chattool/support/Bitmap.h"
#include "window/Form1.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

class NoGame : public glimmer::GameAccess {
public:
    glimmer::GameOpening open() override { return {}; }
};

// A checkerboard of single pixels in two colours, with a blue corner: every pixel borders the
// other colour, so smoothing shows on each.
QRgb skinAt(int x, int y) {
    if (x < 4 && y < 4)
        return 0x0000FFu;
    return (x + y) % 2 ? 0xFF0000u : 0x00FF00u;
}

TEST(Form1Scale, TheSkinsPixelsGrowAsBlocks) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    writeBitmap(QFile::encodeName(directory.filePath("skin.bmp")).toStdString(), 137, 64, skinAt);
    NoGame game;
    AnsweringBoxes boxes;
    glimmer::RunGenerator random;
    glimmer::Form1 form(game, boxes, random, directory.path());
    ASSERT_FALSE(form.Form_Load());
    form.Timer1->stop();
    form.Effect->stop();

    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(274, 128));
    // The strip above the list, where nothing but the skin is drawn.
    int wrong = 0;
    for (int y = 0; y < 2 * 20; ++y)
        for (int x = 0; x < 274; ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFFu) != skinAt(x / 2, y / 2) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "of the skin's pixels on the screen, out of " << 274 * 40;
}

} // namespace
