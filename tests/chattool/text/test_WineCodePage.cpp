// The code page the chat tool gives the game's chat line, from the locale variables of the game's
// environment, against GetACP() of a Windows program started under Wine in the same locale.
#include "text/WineCodePage.h"

#include "support/WineLocales.h"

#include <string>

namespace {

// The environment block as /proc/PID/environ of the game holds it.
std::string environmentBlock(const QProcessEnvironment& env) {
    std::string block;
    for (const QString& entry : env.toStringList()) {
        block += entry.toStdString();
        block += '\0';
    }
    return block;
}

struct ChatToolPick {
    static unsigned codePage(const WineLocales& locales, const LocaleCase& c) {
        return glimmer::wineAnsiCodePage(
            glimmer::localeVariablesIn(environmentBlock(locales.environment(c))));
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(ChatTool, WineCodePageCases, ChatToolPick);

TEST(GameEnvironment, TheFirstOfEachVariableCountsAndNoOtherNameIsTakenForIt) {
    using std::string_literals::operator""s;
    const struct {
        std::string block;
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
    } cases[] = {
        {""s, "", "", ""},
        {"LANG=pl_PL.UTF-8\0"s, "", "", "pl_PL.UTF-8"},
        {"LANGUAGE=de\0LC_ALL_X=1\0XLANG=ru\0LC_CTYPEX=el\0"s, "", "", ""},
        {"LANG=pl_PL\0LANG=ru_RU\0LC_ALL=\0LC_ALL=el_GR\0"s, "", "", "pl_PL"},
        {"HOME=/h\0LC_CTYPE=tr_TR\0LC_ALL=ja_JP\0LANG=cs_CZ"s, "ja_JP", "tr_TR", "cs_CZ"},
        {"LANG=x=y\0"s, "", "", "x=y"},
    };
    for (const auto& c : cases) {
        const glimmer::LocaleVariables v = glimmer::localeVariablesIn(c.block);
        EXPECT_EQ(v.lcAll, c.lcAll) << c.block;
        EXPECT_EQ(v.lcCtype, c.lcCtype) << c.block;
        EXPECT_EQ(v.lang, c.lang) << c.block;
    }
}

} // namespace
