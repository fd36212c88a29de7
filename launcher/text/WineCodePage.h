#pragma once
// The ANSI code page that Wine gives a Windows program started in a Unix locale: on Linux the
// launcher's texts are in the code page the game would have, started in the same locale.
#include <string>
#include <string_view>

// The variables that decide a program's character handling, in the C library's order.
struct LocaleVariables {
    std::string lcAll;
    std::string lcCtype;
    std::string lang;
};

// This program's own, from its environment.
LocaleVariables ownLocaleVariables();

// What Wine starts a program with: the locale of LC_ALL, LC_CTYPE or LANG (the first that is
// set) when the C library can load it, else "C"; for "C" the name in LC_ALL as it is, and the
// language, script and territory looked up as Wine looks them up. 1252 where none is found.
unsigned wineAnsiCodePage(const LocaleVariables& locale);

// The code page of a Unix locale name such as "pl_PL.UTF-8" or "sr_RS@latin", loaded or not.
unsigned ansiCodePageOfLocaleName(std::string_view name);
