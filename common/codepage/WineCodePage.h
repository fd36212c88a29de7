#pragma once
// The ANSI code page that Wine gives a Windows program started in a Unix locale: the launcher's
// texts and the game's chat line are in the code page the game has, started in that locale.
#include "codepage/CharacterLocale.h"

#include <string>
#include <string_view>

namespace codepage {

// This program's own, from its environment.
LocaleVariables ownLocaleVariables();

// The variables in a process's environment block (NAME=value entries, each ended by a zero), as
// /proc/PID/environ holds it.
LocaleVariables localeVariablesIn(std::string_view environment);

// What Wine starts a program with: the locale that the program's C library loads for LC_ALL,
// LC_CTYPE or LANG (the first that is set), asked of the C library with the program's LOCPATH
// and working folder, else "C"; for "C" the name in LC_ALL as it is; and its language, script
// and territory looked up as Wine looks them up. 1252 where none is found.
unsigned wineAnsiCodePage(const LocaleVariables& locale);

// The code page of a Unix locale name such as "pl_PL.UTF-8", "sr_RS@latin" or "zh_Hant_TW",
// loaded or not. Wine takes no name of 85 bytes or more (a Windows locale name's limit).
unsigned ansiCodePageOfLocaleName(std::string_view name);

} // namespace codepage
