// The launcher's 8-bit code page: every byte both ways, and "?" for what it lacks. Under Wine
// the ANSI code page follows the locale, so ctest runs this with an English one (1252).
#include "text/CodePage.h"

#include "support/Windows1252.h"

#include <gtest/gtest.h>

namespace {

class CodePage : public Windows1252Test {};

TEST_F(CodePage, DecodesEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const char b = char(byte);
        const QString text = FromAnsi(QByteArrayView(&b, 1));
        ASSERT_EQ(text.size(), 1) << "byte " << byte;
        EXPECT_EQ(text[0].unicode(), Windows1252Char(byte)) << "byte " << byte;
    }
}

TEST_F(CodePage, EncodesEveryCharacterOfTheCodePageToItsByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QChar c(Windows1252Char(byte));
        const QByteArray bytes = ToAnsi(QStringView(&c, 1));
        ASSERT_EQ(bytes.size(), 1) << "byte " << byte;
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), byte) << "byte " << byte;
    }
}

TEST_F(CodePage, AllBytesInOneTextComeBackAsTheyWent) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = FromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToAnsi(text), all);
}

TEST_F(CodePage, ACharacterTheCodePageLacksIsAQuestionMark) {
    for (const auto& c : kWindows1252Lacks)
        EXPECT_EQ(ToAnsi(QString::fromUtf16(c.text)), c.bytes)
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(CodePage, AStreamCutAnywhereDecodesAsTheWhole) {
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(char(byte));
    for (int piece : {1, 2, 7, 255}) {
        AnsiStreamDecoder decoder;
        QString text;
        for (qsizetype at = 0; at < all.size(); at += piece)
            text += decoder.decode(
                QByteArrayView(all).sliced(at, qMin<qsizetype>(piece, all.size() - at)));
        EXPECT_EQ(text, FromAnsi(all)) << "pieces of " << piece;
    }
}

TEST_F(CodePage, EmptyStaysEmpty) {
    EXPECT_TRUE(ToAnsi(QString()).isEmpty());
    EXPECT_TRUE(FromAnsi(QByteArray()).isEmpty());
}

} // namespace
