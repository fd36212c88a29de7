#pragma once
// What the code page tests of both programs expect of Windows-1252, the 8-bit code page of an
// English system.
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
#endif
    }
};
