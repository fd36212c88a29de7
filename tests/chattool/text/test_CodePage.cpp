// The chat line's 8-bit code page: every byte both ways, and "?" for what it lacks. Under Wine
// the ANSI code page follows the locale, so ctest runs this with an English one (1252).
#include "text/CodePage.h"

#include "support/Windows1252.h"

#include <string>

#include <gtest/gtest.h>

using glimmer::FromAnsi;
using glimmer::ToAnsi;

namespace {

class CodePage : public Windows1252Test {};

TEST_F(CodePage, DecodesEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QString text = FromAnsi(std::string(1, char(byte)));
        ASSERT_EQ(text.size(), 1) << "byte " << byte;
        EXPECT_EQ(text[0].unicode(), Windows1252Char(byte)) << "byte " << byte;
    }
}

TEST_F(CodePage, EncodesEveryCharacterOfTheCodePageToItsByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QChar c(Windows1252Char(byte));
        const std::string bytes = ToAnsi(QStringView(&c, 1));
        ASSERT_EQ(bytes.size(), 1u) << "byte " << byte;
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), byte) << "byte " << byte;
    }
}

TEST_F(CodePage, AllBytesInOneLineComeBackAsTheyWent) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(char(byte));
    }
    const QString text = FromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToAnsi(text), all);
}

TEST_F(CodePage, ACharacterTheCodePageLacksIsAQuestionMark) {
    for (const auto& c : kWindows1252Lacks)
        EXPECT_EQ(ToAnsi(QString::fromUtf16(c.text)), c.bytes)
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(CodePage, EmptyStaysEmpty) {
    EXPECT_TRUE(ToAnsi(QString()).empty());
    EXPECT_TRUE(FromAnsi(std::string()).isEmpty());
}

} // namespace
