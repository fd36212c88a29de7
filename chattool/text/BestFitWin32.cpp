// Windows: the system's conversion with its default flags, best fit included, as a program of the
// game's age got it from the ANSI calls.
#include "text/BestFit.h"

#include <windows.h>

namespace glimmer {

std::optional<unsigned char> formByte(char16_t form, unsigned codePage) {
    const UINT page = codePage ? codePage : GetACP();
    const auto wide = static_cast<wchar_t>(form);
    char out[4];
    BOOL defaulted = FALSE;
    // UTF-8 takes no default character.
    const int size = WideCharToMultiByte(page, 0, &wide, 1, out, sizeof out, nullptr,
                                         page == CP_UTF8 ? nullptr : &defaulted);
    if (size != 1 || defaulted) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(out[0]);
}

} // namespace glimmer
