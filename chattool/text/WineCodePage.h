#pragma once
// The ANSI code page that Wine gives a Windows program started in a Unix locale, so that the
// tool writes the game's chat line in the game's own code page. Plain C++ with no Qt: the game
// access reads the game's locale from its environment.
#include <string>
#include <string_view>

namespace glimmer {

// The variables that decide a program's character handling, in the C library's order.
struct LocaleVariables {
    std::string lcAll;
    std::string lcCtype;
    std::string lang;
};

// This program's own, from its environment.
LocaleVariables ownLocaleVariables();

// The variables in a process's environment block (NAME=value entries, each ended by a zero), as
// /proc/PID/environ holds it.
LocaleVariables localeVariablesIn(std::string_view environment);

// What Wine starts a program with: the locale of LC_ALL, LC_CTYPE or LANG (the first that is
// set) when the C library can load it, else "C"; for "C" the name in LC_ALL as it is, and the
// language, script and territory looked up as Wine looks them up. 1252 where none is found.
unsigned wineAnsiCodePage(const LocaleVariables& locale);

// The code page of a Unix locale name such as "pl_PL.UTF-8" or "sr_RS@latin", loaded or not.
unsigned ansiCodePageOfLocaleName(std::string_view name);

} // namespace glimmer
