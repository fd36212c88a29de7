#include "support/QtPrinters.h"

#include "ui/MakeControls.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
    // Whether a window loads it, and so the program holds it as ":/pictures/<name>.png"; the
    // others are used from their files (the installed icon) or not at all.
    bool compiled;
    // Whether it is drawn at twice its size too, as <name>@2x.png.
    bool doubled = true;
};

// Every committed picture, at the size its control or use is laid out for.
const Picture kPictures[] = {
    {"sidebar-main", 121, 228, true},
    {"sidebar-race", 121, 228, true},
    {"sidebar-coop", 121, 228, true},
    {"sidebar-battle", 121, 228, true},
    {"sidebar-ctf", 121, 228, true},
    {"sidebar-treasure", 121, 228, true},
    {"mode-race", 48, 48, true},
    {"mode-coop", 48, 48, true},
    {"mode-battle", 48, 48, true},
    {"mode-ctf", 48, 48, true},
    {"mode-treasure", 48, 48, true},
    {"list", 16, 16, true},
    {"level", 16, 16, true},
    {"copy", 16, 16, true},
    {"refresh", 16, 16, true},
    {"keepopen", 16, 16, true},
    {"stop32", 32, 32, false},
    {"bgate-32", 32, 32, true},
    {"bgate-48", 48, 48, true, false},
    {"bgate-128", 128, 128, true, false},
    {"bgate-256", 256, 256, true, false},
    {"unlist-32", 32, 32, true},
    {"glimmer-32", 32, 32, false, false},
    {"glimmer-256", 256, 256, false, false},
};

// The pictures with their @2x drawings, those at twice the size.
std::vector<Picture> withDoubles() {
    std::vector<Picture> all;
    static std::vector<QByteArray> names;
    names.reserve(std::size(kPictures));
    for (const Picture& p : kPictures) {
        all.push_back(p);
        if (p.doubled) {
            names.push_back(QByteArray(p.name) + "@2x");
            all.push_back({names.back().constData(), p.width * 2, p.height * 2, p.compiled, false});
        }
    }
    return all;
}

QString pathOf(const Picture& p) {
    if (p.compiled)
        return QStringLiteral(":/pictures/%1.png").arg(p.name);
    return QStringLiteral(BGATE_RESOURCES_DIR "/pictures/%1.png").arg(p.name);
}

// Picture names in order, from file names or from the table.
QStringList namesOf(const QStringList& files) {
    QStringList names;
    for (const QString& file : files)
        names.append(QFileInfo(file).completeBaseName());
    names.sort();
    return names;
}

QStringList tableNames(bool compiledOnly) {
    QStringList names;
    for (const Picture& p : withDoubles())
        if (p.compiled || !compiledOnly)
            names.append(QString::fromLatin1(p.name));
    names.sort();
    return names;
}

TEST(Pictures, EveryPictureLoadsAtItsSize) {
    for (const Picture& p : withDoubles()) {
        SCOPED_TRACE(p.name);
        QImage image(pathOf(p));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), p.width);
        EXPECT_EQ(image.height(), p.height);
    }
}

TEST(Pictures, NoPictureIsBlank) {
    for (const Picture& p : withDoubles()) {
        SCOPED_TRACE(p.name);
        const QImage image = QImage(pathOf(p)).convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                colours.insert(c);
                opaque += qAlpha(c) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(colours.size(), 8);
        EXPECT_GT(opaque, image.width() * image.height() / 4);
    }
}

// Side bars fill their frame edge to edge; no transparent corners show the window through.
TEST(Pictures, SideBarsAreOpaque) {
    for (const Picture& p : withDoubles()) {
        if (p.width != 121 && p.width != 242)
            continue;
        SCOPED_TRACE(p.name);
        const QImage image = QImage(pathOf(p)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
    }
}

// What a picture holds beyond half its size: how far it lies from itself shrunk to half and
// smoothed up again, over its colours as seen on black. A picture smoothed up from one of half
// its size holds next to nothing there.
double fineDetail(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage coarse =
        image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = coarse.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    }
    return sum;
}

// Each @2x picture is drawn anew at twice the size: not the 1x picture blown up, whether
// smoothed or in blocks, and sharper than the smoothed one.
TEST(Pictures, EachDoubleSizePictureIsDrawnAnewNotASmoothedOne) {
    for (const Picture& p : kPictures) {
        if (!p.doubled)
            continue;
        SCOPED_TRACE(p.name);
        const QImage one = QImage(pathOf(p)).convertToFormat(QImage::Format_ARGB32);
        const QImage two =
            QImage(pathOf(p).replace(".png", "@2x.png")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(two.size(), one.size() * 2);
        const QImage smooth =
            one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage blocks = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_NE(two, smooth);
        EXPECT_NE(two, blocks);
        EXPECT_GT(fineDetail(two), 1.4 * fineDetail(smooth))
            << fineDetail(two) << " against " << fineDetail(smooth) << " smoothed";
    }
}

// The windows load a picture through Qt's rule: the screens' scale picks the drawing.
TEST(Pictures, TheScreensScalePicksTheDrawing) {
    const qreal scale = qApp->devicePixelRatio();
    const QString suffix = scale > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    for (const Picture& p : kPictures) {
        if (!p.compiled || !p.doubled)
            continue;
        SCOPED_TRACE(p.name);
        const QPixmap shown = make::picturePixmap(p.name, QSize(p.width, p.height));
        EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(p.width, p.height));
        EXPECT_EQ(shown.toImage(),
                  QPixmap(QStringLiteral(":/pictures/%1%2").arg(p.name, suffix)).toImage())
            << "at scale " << scale;
    }
}

// The launcher's window icon carries the large sizes, which docks and task switchers show.
TEST(Pictures, TheProgramIconHasItsLargeSizes) {
    const QList<QSize> sizes = make::programIcon().availableSizes();
    for (const int side : {32, 48, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

// The program holds exactly the pictures that its windows load, each under its own name.
TEST(Pictures, TheCompiledResourcesHoldTheLoadedPictures) {
    const QStringList compiled = QDir(QStringLiteral(":/pictures")).entryList(QDir::Files);
    EXPECT_EQ(namesOf(compiled), tableNames(true));
    for (const QString& file : compiled)
        EXPECT_TRUE(file.endsWith(QLatin1String(".png"))) << file.toStdString();
}

// No committed picture is left out of the checks above.
TEST(Pictures, EveryCommittedPictureIsListed) {
    const QStringList committed = QDir(QStringLiteral(BGATE_RESOURCES_DIR "/pictures"))
                                      .entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_EQ(namesOf(committed), tableNames(false));
}

} // namespace
