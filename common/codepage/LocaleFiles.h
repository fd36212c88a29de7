#pragma once
// Whether the C library of a program has a locale for its character handling, judged as glibc
// judges it for that program, with the locale folders of that program's LOCPATH, and without
// opening anything that can block (a FIFO where a locale file should be).
#include <string>
#include <string_view>

namespace codepage {

// Where glibc keeps the system's locales, which count for a program without a LOCPATH: its
// locale archive first, then its folder.
struct SystemLocales {
    std::string archive = "/usr/lib/locale/locale-archive";
    std::string folder = "/usr/lib/locale";
};

// locPath is the program's LOCPATH ("" when it has none): a list of folders separated by ":"
// that glibc looks through before the system's folder, and then not in its archive.
bool hasCharacterLocale(std::string_view name, std::string_view locPath,
                        const SystemLocales& system = {});

// The codeset part of a locale name as glibc compares it: "UTF-8" is "utf8", "8859-2" "iso88592".
std::string normalizedCodeset(std::string_view codeset);

} // namespace codepage
