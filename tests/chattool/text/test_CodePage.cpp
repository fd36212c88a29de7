// The chat line's 8-bit code page: every byte both ways, and "?" for what it lacks. Under Wine
// the ANSI code page follows the locale, so ctest runs this with an English one (1252).
#include "text/CodePage.h"

#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using glimmer::FromAnsi;
using glimmer::ToAnsi;

namespace {

// What Windows-1252 means by 0x80 to 0x9F; the five it leaves out are the C1 controls.
constexpr char16_t Expected80To9F[32] = {u'€',    u'\x81', u'‚', u'ƒ', u'„', u'…',    u'†', u'‡',
                                         u'ˆ',    u'‰',    u'Š', u'‹', u'Œ', u'\x8d', u'Ž', u'\x8f',
                                         u'\x90', u'‘',    u'’', u'“', u'”', u'•',    u'–', u'—',
                                         u'˜',    u'™',    u'š', u'›', u'œ', u'\x9d', u'ž', u'Ÿ'};

char16_t expectedFor(int byte) {
    return byte >= 0x80 && byte < 0xA0 ? Expected80To9F[byte - 0x80] : char16_t(byte);
}

class CodePage : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        if (GetACP() != 1252)
            GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", these cases are for 1252";
#endif
    }
};

TEST_F(CodePage, DecodesEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QString text = FromAnsi(std::string(1, char(byte)));
        ASSERT_EQ(text.size(), 1) << "byte " << byte;
        EXPECT_EQ(text[0].unicode(), expectedFor(byte)) << "byte " << byte;
    }
}

TEST_F(CodePage, EncodesEveryCharacterOfTheCodePageToItsByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QChar c(expectedFor(byte));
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
    const struct {
        QString text;
        std::string bytes;
    } cases[] = {
        {QStringLiteral(u"Ł"), "?"},
        {QStringLiteral(u"\u0100"), "?"},
        {QStringLiteral(u"\u3042"), "?"},
        {QStringLiteral(u"\ufffd"), "?"},
        {QStringLiteral(u"a€Łb ő"), "a\x80?b ?"},
        {QStringLiteral(u"Ω≈x"), "??x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToAnsi(c.text), c.bytes) << c.text.toStdString();
    }
}

TEST_F(CodePage, EmptyStaysEmpty) {
    EXPECT_TRUE(ToAnsi(QString()).empty());
    EXPECT_TRUE(FromAnsi(std::string()).isEmpty());
}

} // namespace
