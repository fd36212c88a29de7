#pragma once
// What both programs' 8-bit code pages must do where the system's is Windows-1252, that of an
// English system: a typed test. A program's test gives a type with its `Bytes`, a
// `static QString from(const Bytes&)` and a `static Bytes to(QStringView)`, and instantiates
// Windows1252Cases with it.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

// The character of each byte: Latin-1 but for 0x80 to 0x9F, where the five bytes it leaves out
// are the C1 controls.
inline char16_t Windows1252Char(int byte) {
    constexpr char16_t from80To9F[32] = {u'€',    u'\x81', u'‚', u'ƒ', u'„', u'…',    u'†', u'‡',
                                         u'ˆ',    u'‰',    u'Š', u'‹', u'Œ', u'\x8d', u'Ž', u'\x8f',
                                         u'\x90', u'‘',    u'’', u'“', u'”', u'•',    u'–', u'—',
                                         u'˜',    u'™',    u'š', u'›', u'œ', u'\x9d', u'ž', u'Ÿ'};
    return byte >= 0x80 && byte < 0xA0 ? from80To9F[byte - 0x80] : char16_t(byte);
}

// Texts with characters the code page lacks, and the bytes they become: "?" for each of those.
struct Windows1252Lack {
    const char16_t* text;
    const char* bytes;
};
inline constexpr Windows1252Lack kWindows1252Lacks[] = {
    {u"Ł", "?"},      {u"\u0100", "?"},         {u"\u3042", "?"},
    {u"\ufffd", "?"}, {u"a€Łb ő", "a\x80?b ?"}, {u"Ω≈x", "??x"},
};

// Skips its cases where the system's code page is another: under Wine the ANSI code page follows
// the locale, so ctest runs these tests with an English one.
class Windows1252Test : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        if (GetACP() != 1252)
            GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", these cases are for 1252";
#else
        // A run in another locale names its code page.
        const QByteArray codePage = qgetenv("BGATE_TEST_CODE_PAGE");
        if (!codePage.isEmpty() && codePage != "1252")
            GTEST_SKIP() << "the ANSI code page is " << codePage.constData()
                         << ", these cases are for 1252";
#endif
    }
};

template <class CodePage> class Windows1252Cases : public Windows1252Test {};
TYPED_TEST_SUITE_P(Windows1252Cases);

TYPED_TEST_P(Windows1252Cases, DecodesEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QString text = TypeParam::from(typename TypeParam::Bytes(1, char(byte)));
        ASSERT_EQ(text.size(), 1) << "byte " << byte;
        EXPECT_EQ(text[0].unicode(), Windows1252Char(byte)) << "byte " << byte;
    }
}

TYPED_TEST_P(Windows1252Cases, EncodesEveryCharacterOfTheCodePageToItsByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const QChar c(Windows1252Char(byte));
        const auto bytes = TypeParam::to(QStringView(&c, 1));
        ASSERT_EQ(std::size_t(bytes.size()), 1u) << "byte " << byte;
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), byte) << "byte " << byte;
    }
}

TYPED_TEST_P(Windows1252Cases, AllBytesInOneTextComeBackAsTheyWent) {
    typename TypeParam::Bytes all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(char(byte));
    const QString text = TypeParam::from(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(TypeParam::to(text), all);
}

TYPED_TEST_P(Windows1252Cases, ACharacterTheCodePageLacksIsAQuestionMark) {
    for (const auto& c : kWindows1252Lacks)
        EXPECT_EQ(TypeParam::to(QString::fromUtf16(c.text)), c.bytes)
            << QString::fromUtf16(c.text).toStdString();
}

TYPED_TEST_P(Windows1252Cases, EmptyStaysEmpty) {
    EXPECT_EQ(std::size_t(TypeParam::to(QString()).size()), 0u);
    EXPECT_TRUE(TypeParam::from(typename TypeParam::Bytes()).isEmpty());
}

REGISTER_TYPED_TEST_SUITE_P(Windows1252Cases, DecodesEveryByte,
                            EncodesEveryCharacterOfTheCodePageToItsByte,
                            AllBytesInOneTextComeBackAsTheyWent,
                            ACharacterTheCodePageLacksIsAQuestionMark, EmptyStaysEmpty);
