// Windows: the system's own conversions of its code pages.
#include "codepage/CodePage.h"

#include <windows.h>

namespace codepage {

namespace {

// Resolves 0 to the real number, so that the comparisons with CP_UTF8 also hold where the system's
// ANSI code page is UTF-8.
UINT pageOf(unsigned codePage) {
    return codePage ? codePage : GetACP();
}

} // namespace

unsigned systemCodePage() {
    return GetACP();
}

std::u16string decode(std::string_view bytes, unsigned codePage) {
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (bytes.empty()) {
        return {};
    }
    const UINT page = pageOf(codePage);
    const int count = static_cast<int>(bytes.size());
    // The first call only measures, the second fills. The explicit count keeps embedded null
    // characters and adds no terminator; a failed measurement gives 0 and so an empty string.
    const int size = MultiByteToWideChar(page, 0, bytes.data(), count, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
    if (size > 0) {
        MultiByteToWideChar(page, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(text.data()),
                            size);
    }
    return text;
}

std::string encode(std::u16string_view text, unsigned codePage) {
    if (text.empty()) {
        return {};
    }
    const UINT page = pageOf(codePage);
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    // UTF-8 takes neither flags nor a default character.
    const bool utf8 = page == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    const int size = WideCharToMultiByte(page, flags, wide, count, nullptr, 0, fallback, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(page, flags, wide, count, bytes.data(), size, fallback, nullptr);
    }
    return bytes;
}

std::optional<unsigned char> byteOf(char16_t c, unsigned codePage) {
    const UINT page = pageOf(codePage);
    const auto wide = static_cast<wchar_t>(c);
    // One UTF-16 unit takes at most three bytes in UTF-8, so four are enough.
    char out[4];
    BOOL defaulted = FALSE;
    const bool utf8 = page == CP_UTF8;
    // UTF-8 accepts no pointer for the defaulted flag, so there the size alone decides: "A" gives
    // one byte and is returned, U+00E9 gives two and is not. In other code pages the flag tells a
    // real "?" from a substituted one.
    const int size = WideCharToMultiByte(page, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, &wide, 1, out,
                                         sizeof out, nullptr, utf8 ? nullptr : &defaulted);
    if (size != 1 || defaulted) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(out[0]);
}

bool isLeadByte(unsigned char byte, unsigned codePage) {
    const UINT page = pageOf(codePage);
    return page != CP_UTF8 && IsDBCSLeadByteEx(page, byte);
}

} // namespace codepage
