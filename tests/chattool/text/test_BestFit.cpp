// What the chat tool writes for each accented form, in every single-byte ANSI code page and in
// 932: the byte that WideCharToMultiByte(page, 0, ...) gives for the form under Wine (its own
// byte, else its best fit), or the letter as typed where that is no one byte. The Windows build
// passes these cases through the system's conversion under Wine, the Linux build from its own
// knowledge of the code pages.
#include "accent/AccentText.h"
#include "accent/AccentedLine.h"
#include "chattool/support/FormPicker.h"
#include "support/HexBytes.h"
#include "text/BestFit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each form of the accents, and the letter it replaces.
constexpr char16_t kForms[] = u"ÀÁÂÃÄÅäåâãáàÇçÐðÈÉÊËêèëéÌÍÎÏïîíìÑñÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿßÞþ$Š¿¡";
constexpr char kTyped[] = "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyBPpsS?!";
static_assert(sizeof kForms / sizeof kForms[0] == sizeof kTyped);

// The byte written for each form, in the order of kForms, as measured with Wine 8.
struct Written {
    unsigned codePage;
    const char* bytes;
};
constexpr Written kWritten[] = {
    {874, "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyBPp$S?!"},
    {1250, "A\xC1\xC2"
           "A\xC4"
           "A\xE4"
           "a\xE2"
           "a\xE1"
           "a\xC7\xE7"
           "DdE\xC9"
           "E\xCB"
           "ee\xEB\xE9I\xCD\xCEIi\xEE\xEDiNnO\xD3\xD4O\xD6Oo\xF3\xF4o\xF6oU\xDAU\xDCu\xFAu\xFC\xDD"
           "\xFDy\xDFPp$\x8A?!"},
    {1251, "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyBPp$S?!"},
    {1252, "\xC0\xC1\xC2\xC3\xC4\xC5\xE4\xE5\xE2\xE3\xE1\xE0\xC7\xE7\xD0\xF0\xC8\xC9\xCA\xCB\xEA"
           "\xE8\xEB\xE9\xCC\xCD\xCE\xCF\xEF\xEE\xED\xEC\xD1\xF1\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3"
           "\xF4\xF5\xF6\xF8\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC\xDD\xFD\xFF\xDF\xDE\xFE$\x8A\xBF\xA1"},
    {1253, "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyBPp$S?!"},
    {1254,
     "\xC0\xC1\xC2\xC3\xC4\xC5\xE4\xE5\xE2\xE3\xE1\xE0\xC7\xE7"
     "Dd\xC8\xC9\xCA\xCB\xEA\xE8\xEB\xE9\xCC\xCD\xCE\xCF\xEF\xEE\xED\xEC\xD1\xF1\xD2\xD3\xD4\xD5"
     "\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFCYy\xFF\xDFPp$\x8A\xBF\xA1"},
    {1255, "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyBPp$S\xBF\xA1"},
    {1256, "AAAAAAaa\xE2"
           "aa\xE0"
           "C\xE7"
           "DdEEEE\xEA\xE8\xEB\xE9IIII\xEF\xEEiiNnOOOOOOoo\xF4oooUUUU\xF9u\xFB\xFCYyyBPp$S?!"},
    {1257, "AAAA\xC4\xC5\xE4\xE5"
           "aaaaCcDdE\xC9"
           "EEeee\xE9IIIIiiiiNnO\xD3O\xD5\xD6\xA8o\xF3o\xF5\xF6\xB8UUU\xDCuuu\xFCYyy\xDFPp$\xD0?!"},
    {1258, "\xC0\xC1\xC2"
           "A\xC4\xC5\xE4\xE5\xE2"
           "a\xE1\xE0\xC7\xE7"
           "Dd\xC8\xC9\xCA\xCB\xEA\xE8\xEB\xE9I\xCD\xCE\xCF\xEF\xEE\xEDi\xD1\xF1O\xD3\xD4O\xD6\xD8o"
           "\xF3\xF4o\xF6\xF8\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFCYy\xFF\xDFPp$S\xBF\xA1"},
    {932, "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyysTt$S?!"},
};

TEST(BestFit, EachFormIsItsByteOrItsBestFitOrTheLetterAsTyped) {
    for (const Written& w : kWritten) {
        ASSERT_EQ(std::char_traits<char>::length(w.bytes), sizeof kTyped - 1) << w.codePage;
        for (std::size_t i = 0; i + 1 < sizeof kTyped; ++i) {
            const auto byte = glimmer::formByte(kForms[i], w.codePage);
            EXPECT_EQ(byte ? char(*byte) : kTyped[i], w.bytes[i])
                << w.codePage << ": " << kTyped[i] << " as U+" << std::hex << int(kForms[i]);
        }
    }
}

// The written byte of a form, from the table.
char writtenFor(const Written& w, char16_t form) {
    const std::u16string_view forms(kForms);
    return w.bytes[forms.find(form)];
}

// A typed line, accented with each of the six draws, holds the written byte of each form and
// every other byte as it was.
TEST(AccentChatLine, ATypedLineHoldsTheWrittenByteOfEachForm) {
    const std::string typed = "AaEeIiOoUuyCcDdNnYBPps?!S xyz 123";
    for (const Written& w : kWritten) {
        for (int n = 1; n <= 6; ++n) {
            FormPicker forLine(n), forText(n);
            const std::string line = glimmer::AccentChatLine(typed, w.codePage, forLine);
            const QString forms = glimmer::AccentText(QString::fromLatin1(typed), forText);
            std::string expected;
            for (qsizetype i = 0; i < forms.size(); ++i)
                expected += forms[i] == QChar(typed[std::size_t(i)])
                                ? typed[std::size_t(i)]
                                : writtenFor(w, forms[i].unicode());
            EXPECT_EQ(hexBytes(line), hexBytes(expected)) << w.codePage << " draw " << n;
        }
    }
}

// Only a letter of its own is replaced: a byte that trails a double-byte character is part of
// it, and in UTF-8 and 1258 every byte that is no such letter stays, invalid ones too. The line
// keeps its length in bytes, and each character takes six draws.
TEST(AccentChatLine, OnlyLettersOfTheirOwnChangeAndTheLineKeepsItsLength) {
    const struct {
        unsigned codePage;
        std::string typed;
        std::string accented; // with the first form of each draw
        long characters;
    } cases[] = {
        // 0x83 0x61 is one character; the "a" after it stands alone, and 932 has no "ä".
        {932,
         "\x83"
         "a"
         "as",
         "\x83"
         "a"
         "a$",
         3},
        {932,
         "\x93\xFA"
         "s\x81",
         "\x93\xFA"
         "$\x81",
         3},
        // UTF-8 has no one-byte form but "$"; "é" stays two bytes, a cut or invalid byte stays.
        {65001, "Hay you", "Hay you", 7},
        {65001, "s\xC3\xA9s\xE2\x82\xACs\xFF\xC3", "$\xC3\xA9$\xE2\x82\xAC$\xFF\xC3", 7},
        {65001, "\xF0\x9F\x98\x80s", "\xF0\x9F\x98\x80$", 2},
        // 1258: the letter takes its form, the acute after it stays a mark of its own.
        {1258,
         "a\xEC"
         "e",
         "\xE4\xEC\xEA", 3},
        {1252, "", "", 0},
    };
    for (const auto& c : cases) {
        FormPicker first(1);
        const std::string line = glimmer::AccentChatLine(c.typed, c.codePage, first);
        EXPECT_EQ(hexBytes(line), hexBytes(c.accented)) << c.codePage << " " << hexBytes(c.typed);
        EXPECT_EQ(line.size(), c.typed.size());
        EXPECT_EQ(first.draws(), 6 * c.characters) << c.codePage << " " << hexBytes(c.typed);
    }
}

// A line varies where a draw could write other bytes for one of its letters; where none could, as
// where every form of each letter falls back to the letter typed or has one byte whatever the
// draw, every draw makes the same bytes.
TEST(AccentChatLine, ALineVariesOnlyWhereADrawCouldWriteOtherBytes) {
    const std::string typed = "Quick Brown Fox? Hey! Pi";
    const struct {
        unsigned codePage;
        std::string line;
        bool varies;
    } cases[] = {
        {1251, typed, false},
        {1253, typed, false},
        {874, typed, false},
        {65001, typed, false},
        {1251, "so is", false}, // "$" whatever the draw
        {1252, "CcDdNnYBPps?!S 123", false},
        {1252, "", false},
        {932,
         "\x83"
         "a",
         false}, // the "a" trails a double-byte character
        {1252, typed, true},
        {1252, "y", true},
        {1250, "a", true}, // "ä", "å" as "a", ...
        {1250, "A", true},
        {1251, "\xC0 s a", false},
    };
    for (const auto& c : cases) {
        for (int n = 1; n <= 6; ++n) {
            FormPicker picker(n);
            bool varies = !c.varies;
            glimmer::AccentChatLine(c.line, c.codePage, picker, &varies);
            EXPECT_EQ(varies, c.varies) << c.codePage << " " << hexBytes(c.line) << " draw " << n;
        }
    }
}

} // namespace
