// The game's environment as /proc/PID/environ holds it, which the game's player controls: the
// locale found in it is asked of the C library (in the child that the code page judgement
// starts), and the code page is one the tool converts with; the child's answer is read without
// fault whatever it holds.
#include "codepage/WineCodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view environment(reinterpret_cast<const char*>(data), size);
    const codepage::LocaleVariables locale = codepage::localeVariablesIn(environment);
    for (const unsigned codePage :
         {codepage::wineAnsiCodePage(locale), codepage::ansiCodePageOfLocaleName(environment)}) {
        const bool known = codePage == 874 || (codePage >= 1250 && codePage <= 1258) ||
                           codePage == 932 || codePage == 936 || codePage == 949 ||
                           codePage == 950 || codePage == 65001;
        if (!known) {
            __builtin_trap();
        }
    }
    if (const auto answer = codepage::parseCharacterLocale(environment)) {
        if (answer->name.empty() || answer->name.size() + answer->codeset.size() + 2 != size) {
            __builtin_trap();
        }
    }
    return 0;
}
