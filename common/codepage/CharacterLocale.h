#pragma once
// What a program's C library makes of its locale variables for character handling, asked of the
// C library itself: a short-lived child, started with that program's variables and working
// folder, calls setlocale as Wine does when it starts a program, and tells the locale's name and
// codeset. It follows locale.alias and the locale archive as glibc does, and a time limit keeps a
// FIFO where a locale file should be from holding anything up.
#include <optional>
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
    // A descriptor open on the program's working folder, which a relative LOCPATH is taken
    // from (not owned); -1 for this program's own.
    int workingDirectory = -1;
};

struct CharacterLocale {
    std::string name;    // as setlocale(LC_CTYPE, NULL) gives it: "C" where none was loaded
    std::string codeset; // nl_langinfo(CODESET)
};

// The locale the C library loads for these variables; "C" where it loads none, or not in time.
// Nothing where it could not be asked (the child did not start, or answered out of form).
std::optional<CharacterLocale> characterLocaleOf(const LocaleVariables& locale);

// The child's answer: the name and the codeset, each ended by a zero, and nothing more.
std::optional<CharacterLocale> parseCharacterLocale(std::string_view answer);

} // namespace codepage
