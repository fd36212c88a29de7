// The chat line's 8-bit code page: every byte both ways, and "?" for what it lacks. Under Wine
// the ANSI code page follows the locale, so ctest runs this with an English one (1252).
#include "text/CodePage.h"

#include "support/Windows1252.h"

#include <string>

namespace {

struct ChatCodePage {
    using Bytes = std::string;
    static QString from(const Bytes& bytes) { return glimmer::fromAnsi(bytes); }
    static Bytes to(QStringView text) { return glimmer::toAnsi(text); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(ChatLine, Windows1252Cases, ChatCodePage);

} // namespace

namespace {

// The game's own code page, as Wine gives it in the player's locale.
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
    // A double-byte character is one character of two bytes.
    {932, "\x93\xFA\x96\x7B\xB1x", u"日本ｱx"},
    {936, "\xD6\xD0", u"中"},
    {949, "\xC7\xD1", u"한"},
    {950, "\xA4\xA4", u"中"},
    {65001, "\xC5\xBC", u"ż"},
};

TEST(GameCodePage, TheLettersOfEachCodePageBothWays) {
    for (const auto& c : kLetters) {
        EXPECT_EQ(glimmer::fromAnsi(c.bytes, c.codePage), QString::fromUtf16(c.text)) << c.codePage;
        EXPECT_EQ(glimmer::toAnsi(QString::fromUtf16(c.text), c.codePage), c.bytes) << c.codePage;
    }
}

#ifndef _WIN32
// A game's code page that the C library has no converter for is read as the Western one, on
// every tick alike.
TEST(GameCodePage, ACodePageTheLibraryLacksReadsAsTheWesternOne) {
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(glimmer::fromAnsi("\xE5", 59999), u"\u00E5") << tick;
        EXPECT_EQ(glimmer::toAnsi(u"\u00E5", 59999), "\xE5") << tick;
    }
}
#endif

TEST(GameCodePage, ACharacterTheGamesCodePageLacksIsAQuestionMark) {
    const struct {
        unsigned codePage;
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {1250, u"åäŁ", "?\xE4\xA3"}, {1251, u"äЖ", "?\xC6"}, {1253, u"ñΩ", "?\xD9"},
        {932, u"ä日", "?\x93\xFA"},  {874, u"Łx", "?x"},     {1257, u"Ω", "?"},
        {65001, u"ä", "\xC3\xA4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glimmer::toAnsi(QString::fromUtf16(c.text), c.codePage), c.bytes) << c.codePage;
}

#ifndef _WIN32
// Whatever the game holds comes back as it went: the write-back must not change a byte the
// player typed, even one the code page leaves undefined or a character cut by the line's end.
TEST(GameCodePage, EveryByteOfASingleByteCodePageComesBackAsItWent) {
    for (unsigned codePage :
         {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        for (int byte = 1; byte < 256; ++byte) {
            const std::string one(1, char(byte));
            const QString text = glimmer::fromAnsi(one, codePage);
            EXPECT_EQ(text.size(), 1) << codePage << " byte " << byte;
            EXPECT_EQ(glimmer::toAnsi(text, codePage), one) << codePage << " byte " << byte;
        }
    }
}

TEST(GameCodePage, ADoubleByteCharacterCutAtTheEndComesBackAsItWent) {
    for (unsigned codePage : {932u, 936u, 949u, 950u}) {
        for (const std::string line : {"ab\x93", "\x81", "x\xFE"}) {
            EXPECT_EQ(glimmer::toAnsi(glimmer::fromAnsi(line, codePage), codePage), line)
                << codePage;
        }
    }
}
#endif

} // namespace
