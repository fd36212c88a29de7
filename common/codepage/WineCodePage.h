#pragma once
// The ANSI code page that Wine gives a Windows program started in a Unix locale: the launcher's
// texts and the game's chat line are in the code page the game has, started in that locale.
#include <string>
#include <string_view>

namespace codepage {

// The variables that decide a program's character handling, in the C library's order, and the
// folders its C library takes its locales from.
struct LocaleVariables {
    std::string lcAll;
    std::string lcCtype;
    std::string lang;
    std::string locPath; // empty: the system's locales
};

// This program's own, from its environment.
LocaleVariables ownLocaleVariables();

// The variables in a process's environment block (NAME=value entries, each ended by a zero), as
// /proc/PID/environ holds it.
LocaleVariables localeVariablesIn(std::string_view environment);

// What Wine starts a program with: the locale of LC_ALL, LC_CTYPE or LANG (the first that is
// set) when that program's C library can load it, else "C"; for "C" the name in LC_ALL as it is,
// and the language, script and territory looked up as Wine looks them up. 1252 where none is
// found.
unsigned wineAnsiCodePage(const LocaleVariables& locale);

// The code page of a Unix locale name such as "pl_PL.UTF-8", "sr_RS@latin" or "zh_Hant_TW",
// loaded or not.
unsigned ansiCodePageOfLocaleName(std::string_view name);

} // namespace codepage
