// The code page the launcher picks from its own locale, against GetACP() of a Windows program
// started under Wine in the same locale.
#include "text/WineCodePage.h"

#include "support/WineLocales.h"

#include <cstdlib>

namespace {

struct LauncherPick {
    // The launcher reads its own environment: the case's variables are set in it meanwhile.
    static unsigned codePage(const WineLocales&, const LocaleCase& c) {
        const std::pair<const char*, const char*> set[] = {
            {"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}};
        for (const auto& [name, value] : set) {
            if (*value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        const unsigned picked = wineAnsiCodePage(ownLocaleVariables());
        for (const auto& [name, value] : set)
            ::unsetenv(name);
        return picked;
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Launcher, WineCodePageCases, LauncherPick);

} // namespace
