#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
    // Whether a window loads it, and so the program holds it as ":/pictures/<name>.png"; the
    // others are used from their files (the installed icon) or not at all.
    bool compiled;
};

// Every committed picture, at the size its control or use is laid out for.
const Picture kPictures[] = {
    {"sidebar-main", 121, 228, true}, {"sidebar-race", 121, 228, true},
    {"sidebar-coop", 121, 228, true}, {"sidebar-battle", 121, 228, true},
    {"sidebar-ctf", 121, 228, true},  {"sidebar-treasure", 121, 228, true},
    {"mode-race", 48, 48, true},      {"mode-coop", 48, 48, true},
    {"mode-battle", 48, 48, true},    {"mode-ctf", 48, 48, true},
    {"mode-treasure", 48, 48, true},  {"list", 16, 16, true},
    {"level", 16, 16, true},          {"copy", 16, 16, true},
    {"refresh", 16, 16, true},        {"keepopen", 16, 16, true},
    {"stop32", 32, 32, false},        {"bgate-32", 32, 32, true},
    {"bgate-48", 48, 48, false},      {"bgate-256", 256, 256, true},
    {"unlist-32", 32, 32, true},      {"glimmer-32", 32, 32, false},
    {"glimmer-256", 256, 256, false},
};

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
    for (const Picture& p : kPictures)
        if (p.compiled || !compiledOnly)
            names.append(QString::fromLatin1(p.name));
    names.sort();
    return names;
}

TEST(Pictures, EveryPictureLoadsAtItsSize) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        QImage image(pathOf(p));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), p.width);
        EXPECT_EQ(image.height(), p.height);
    }
}

TEST(Pictures, NoPictureIsBlank) {
    for (const Picture& p : kPictures) {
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
    for (const Picture& p : kPictures) {
        if (p.width != 121)
            continue;
        SCOPED_TRACE(p.name);
        const QImage image = QImage(pathOf(p)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
    }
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
