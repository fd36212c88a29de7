// The code page library's one table of cases, which its Linux half passes natively and its
// Windows half under Wine: the letters of each code page both ways, "?" for what a code page
// lacks, every character and every byte of each as Windows' own conversions give them, and how
// the bytes of a line fall into characters.
#include "codepage/CodePage.h"
#include "common/codepage/CodePageMapsOfWindows.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr unsigned kSingleByte[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

struct CodePageLetters {
    unsigned codePage;
    const char* bytes;
    const char16_t* text;
};
constexpr CodePageLetters kLetters[] = {
    {874, "\xA1\xE0 a", u"กเ a"},
    {1250, "\xA3\xF3\x9F\xBF\xB3", u"Łóźżł"},
    {1251, "\xC0\xFF\xA8", u"АяЁ"},
    {1252, "\x80\xE4\x8A", u"€äŠ"},
    {1253, "\xC1\xF9", u"Αω"},
    {1254, "\xD0\xDD\xFE\xFD", u"Ğİşı"},
    {1255, "\xE0!", u"א!"},
    {1256, "\xC7", u"ا"},
    {1257, "\xC0\xE8", u"Ąč"},
    {1258, "\xC3\xD0", u"ĂĐ"},
    // Every byte of 1258 is a character of its own, a combining mark too: "a" and the acute
    // after it stay two, as Windows reads them.
    {1258, "a\xEC", u"a\u0301"},
    // A double-byte character is one character of two bytes.
    {932, "\x93\xFA\x96\x7B\xB1x", u"日本ｱx"},
    {936, "\xD6\xD0", u"中"},
    {949, "\xC7\xD1", u"한"},
    {950, "\xA4\xA4", u"中"},
    {65001, "\xC5\xBC", u"ż"},
    // Where Windows' tables hold more than the C library's: the private-use characters of the
    // user-defined areas and of the bytes a code page leaves undefined, and a Hebrew point.
    {936, "\xAA\xA1\xFE\x50", u"\uE000\uE815"},
    {949, "\xC9\xA1\xFE\xFE", u"\uE000\uE0BB"},
    {950, "\xFA\x40\x81\x40\xC8\xFE", u"\uE000\uEEB8\uF848"},
    {932, "\xF0\x40\xA0\xFF", u"\uE000\uF8F0\uF8F3"},
    {1253, "\xAA\xFF", u"\uF8F9\uF8FB"},
    {1255, "\xCA\xD9", u"\u05BA\uF88D"},
    {874, "\xDB\xFC", u"\uF8C1\uF8C5"},
    {1257, "\xA1", u"\uF8FC"},
    // 932's bytes of the backslash and the tilde are those, and its "―" is U+2015.
    {932, "\\~\x81\x5C", u"\\~\u2015"},
    // Of the two pairs of 950 that stand for "═", Windows writes the second.
    {950, "\xF9\xF9", u"═"},
};

TEST(CodePage, TheLettersOfEachCodePageBothWays) {
    for (const auto& c : kLetters) {
        EXPECT_EQ(codepage::decode(c.bytes, c.codePage), c.text) << c.codePage;
        EXPECT_EQ(hexBytes(codepage::encode(c.text, c.codePage)), hexBytes(c.bytes)) << c.codePage;
    }
}

// No near letter and no letter taken apart into a base and a mark: 1258 has "ê" and the tilde
// as a mark, but no "ễ" of one byte.
TEST(CodePage, ACharacterTheCodePageLacksIsAQuestionMark) {
    const struct {
        unsigned codePage;
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {1250, u"åäŁ", "?\xE4\xA3"},
        {1251, u"äЖ", "?\xC6"},
        {1253, u"ñΩ", "?\xD9"},
        {932, u"ä日", "?\x93\xFA"},
        {874, u"Łx", "?x"},
        {1257, u"Ω", "?"},
        {1258, u"ễa", "?a"},
        {1258, u"Ãõ", "??"},
        {65001, u"ä", "\xC3\xA4"},
        // Nor a character that reads back as another: the bytes of "\" and "~" in 932 are no "¥"
        // and no "‾", nor is its "—" the one Windows reads.
        {932, u"¥‾\\~", "??\\~"},
        {932, u"\u2014\u2015\u00A2", "?\x81\x5C?"},
        {936, u"\uE766\uFE10", "\xA2\xAB?"},
        {949, u"\uE0BC", "?"},
        {950, u"\uF849", "?"},

    };
    for (const auto& c : cases)
        EXPECT_EQ(hexBytes(codepage::encode(c.text, c.codePage)), hexBytes(c.bytes)) << c.codePage;
}

TEST(CodePage, TheByteOfACharacterIsOnlyOneOfItsOwn) {
    const struct {
        unsigned codePage;
        char16_t c;
        int byte; // -1: none
    } cases[] = {
        {1250, u'ä', 0xE4},      {1250, u'å', -1},        {1252, u'Š', 0x8A},  {1251, u'é', -1},
        {1258, u'ễ', -1},        {1258, u'à', 0xE0},      {1257, u'Ø', 0xA8},  {932, u'ä', -1},
        {932, u'ｱ', 0xB1},       {932, u'日', -1},        {65001, u'$', 0x24}, {65001, u'ä', -1},
        {874, u'?', 0x3F},       {1252, u'\xDC01', -1},   {932, u'¥', -1},     {932, u'‾', -1},
        {1255, u'\u05BA', 0xCA}, {1253, u'\uF8F9', 0xAA},
    };
    for (const auto& c : cases) {
        const auto byte = codepage::byteOf(c.c, c.codePage);
        EXPECT_EQ(byte ? int(*byte) : -1, c.byte) << c.codePage << " U+" << std::hex << int(c.c);
    }
}

// A character that two pairs stand for is read from both.
TEST(CodePage, BothPairsOfACharacterAreReadAsIt) {
    EXPECT_EQ(codepage::decode("\xA2\xA4\xF9\xF9", 950), u"══");
    EXPECT_EQ(codepage::decode("\x81\xE0\x87\x90", 932), u"≒≒");
    EXPECT_EQ(hexBytes(codepage::encode(u"≒", 932)), hexBytes("\x81\xE0"));
}

// Every character of the 16-bit range (the surrogates aside) is written, and every byte and every
// pair of a lead byte and a trail byte is read, as Windows' own conversions under Wine give them.
TEST(CodePage, EveryCharacterAndEveryByteOfEachCodePageAsWindowsGivesThem) {
    ASSERT_EQ(std::size(codepagemaps::kOfWindows), std::size(codepagemaps::kCodePages));
    for (const auto& fixture : codepagemaps::kOfWindows) {
        const codepagemaps::Maps maps = codepagemaps::mapsOf(fixture.codePage);
        for (std::size_t block = 0; block < 16; ++block) {
            EXPECT_EQ(maps.written[block], fixture.maps.written[block])
                << fixture.codePage << ": the characters U+" << std::hex << block << "000 to U+"
                << block << "FFF written";
            EXPECT_EQ(maps.read[block], fixture.maps.read[block])
                << fixture.codePage << ": the bytes from " << std::hex << block << "0 read";
        }
    }
}

// Whatever the game holds comes back as it went, a byte the code page leaves undefined too.
TEST(CodePage, EveryByteOfASingleByteCodePageIsOneCharacterAndComesBackAsItWent) {
    for (const unsigned codePage : kSingleByte) {
        for (int byte = 1; byte < 256; ++byte) {
            const std::string one(1, char(byte));
            const std::u16string text = codepage::decode(one, codePage);
            EXPECT_EQ(text.size(), 1u) << codePage << " byte " << byte;
            EXPECT_EQ(hexBytes(codepage::encode(text, codePage)), hexBytes(one))
                << codePage << " byte " << byte;
        }
    }
}

// The bytes that begin a double-byte character, as Windows names them.
TEST(CodePage, TheLeadBytesOfEachDoubleByteCodePage) {
    const struct {
        unsigned codePage;
        int from1, to1, from2, to2;
    } cases[] = {
        {932, 0x81, 0x9F, 0xE0, 0xFC},
        {936, 0x81, 0xFE, 0x81, 0xFE},
        {949, 0x81, 0xFE, 0x81, 0xFE},
        {950, 0x81, 0xFE, 0x81, 0xFE},
    };
    for (const auto& c : cases) {
        for (int byte = 0; byte < 256; ++byte) {
            const bool lead =
                (byte >= c.from1 && byte <= c.to1) || (byte >= c.from2 && byte <= c.to2);
            EXPECT_EQ(codepage::isLeadByte(static_cast<unsigned char>(byte), c.codePage), lead)
                << c.codePage << " byte " << byte;
        }
    }
    for (const unsigned codePage : {1252u, 1258u, 65001u})
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_FALSE(codepage::isLeadByte(static_cast<unsigned char>(byte), codePage));
}

TEST(CodePage, HowTheBytesOfALineFallIntoCharacters) {
    const struct {
        unsigned codePage;
        const char* bytes;
        std::size_t at;
        std::size_t length;
    } cases[] = {
        {932, "\x93\xFA", 0, 2},
        {932,
         "\x83"
         "a",
         0, 2},
        {932,
         "x\x83"
         "a",
         2, 1},
        {932, "a\x93", 1, 1},
        {932,
         "\xB1"
         "a",
         0, 1},
        {936, "\xD6\xD0", 0, 2},
        {949, "\xC7\xD1", 0, 2},
        {950, "\xA4\xA4", 0, 2},
        {1252, "\x93\xFA", 0, 1},
        {1258, "a\xEC", 0, 1},
        {65001, "\xC5\xBC", 0, 2},
        {65001, "\xE2\x82\xAC", 0, 3},
        {65001, "\xF0\x9F\x98\x80", 0, 4},
        {65001, "\xC5", 0, 1},
        {65001,
         "\xC5"
         "a",
         0, 1},
        {65001, "\xED\xA0\x80", 0, 1},
        {65001, "\xC0\x80", 0, 1},
        {65001,
         "\x80"
         "a",
         0, 1},
        {65001,
         "\xE2\x82"
         "a",
         0, 1},
        {65001, "\xF4\x90\x80\x80", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::characterLength(c.bytes, c.at, c.codePage), c.length)
            << c.codePage << " " << hexBytes(c.bytes) << "at " << c.at;
}

TEST(CodePage, ACharacterCutByTheEndOfTheBytesIsHeldBack) {
    const struct {
        unsigned codePage;
        const char* bytes;
        std::size_t held;
    } cases[] = {
        {932, "ab\x93", 1},     {932, "\x93\xFA", 0},       {932, "\x93\xFA\x93", 1},
        {950, "\xA4", 1},       {1252, "ab\x93", 0},        {65001, "a\xE2\x82", 2},
        {65001, "\xC5\xBC", 0}, {65001, "\xF0\x9F\x98", 3}, {65001, "a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::cutTail(c.bytes, c.codePage), c.held)
            << c.codePage << " " << hexBytes(c.bytes);
}

#ifndef _WIN32
// A code page that the C library has no converter for is read as the Western one, on every tick
// alike.
TEST(CodePage, ACodePageTheLibraryLacksReadsAsTheWesternOne) {
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(codepage::decode("\xE5", 59999), u"\u00E5") << tick;
        EXPECT_EQ(codepage::encode(u"\u00E5", 59999), "\xE5") << tick;
    }
}

// A double-byte character cut by the end of the line comes back as it went: the write-back of a
// line read so must not change it. (Windows reads such bytes as its default character.)
TEST(CodePage, ADoubleByteCharacterCutAtTheEndComesBackAsItWent) {
    for (unsigned codePage : {932u, 936u, 949u, 950u}) {
        // A lead byte with a trail byte of no character (0x7F; 0xA2 0xE8 in 949, which the C
        // library takes whole) keeps both too.
        for (const std::string line : {"ab\x93", "\x81", "x\xFE", "a\x81\x7Fz", "a\xA2\xE8z"}) {
            EXPECT_EQ(codepage::encode(codepage::decode(line, codePage), codePage), line)
                << codePage;
        }
    }
}
#endif

} // namespace
