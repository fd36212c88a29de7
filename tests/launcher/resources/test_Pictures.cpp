#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
};

// Every picture the windows load, at the size their controls are laid out for.
const Picture kPictures[] = {
    {"sidebar-main", 121, 228}, {"sidebar-race", 121, 228},
    {"sidebar-coop", 121, 228}, {"sidebar-battle", 121, 228},
    {"sidebar-ctf", 121, 228},  {"sidebar-treasure", 121, 228},
    {"mode-race", 48, 48},      {"mode-coop", 48, 48},
    {"mode-battle", 48, 48},    {"mode-ctf", 48, 48},
    {"mode-treasure", 48, 48},  {"list", 16, 16},
    {"level", 16, 16},          {"copy", 16, 16},
    {"refresh", 16, 16},        {"keepopen", 16, 16},
    {"stop32", 32, 32},         {"bgate-32", 32, 32},
    {"bgate-48", 48, 48},       {"bgate-256", 256, 256},
    {"unlist-32", 32, 32},      {"glimmer-32", 32, 32},
    {"glimmer-256", 256, 256},
};

QString pathOf(const Picture& p) {
    return QStringLiteral(":/pictures/%1.png").arg(p.name);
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

// The resource file lists exactly the committed pictures, each under its own name.
TEST(Pictures, ResourceFileListsEveryPicture) {
    QFile qrc(QStringLiteral(BGATE_RESOURCES_DIR "/resources.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(qrc.readAll());
    QSet<QString> listed;
    const QRegularExpression entry(
        QStringLiteral(R"re(<file alias="pictures/([^"]+)\.png">pictures/\1\.png</file>)re"));
    for (auto it = entry.globalMatch(text); it.hasNext();)
        listed.insert(it.next().captured(1));
    QSet<QString> expected;
    for (const Picture& p : kPictures)
        expected.insert(QString::fromLatin1(p.name));
    EXPECT_EQ(listed, expected);
}

} // namespace
