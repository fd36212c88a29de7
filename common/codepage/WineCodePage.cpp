#include "codepage/WineCodePage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace codepage {

namespace {

// The Windows locales whose ANSI code page is not 1252, as Wine 8's locale data gives them
// (including its alias names such as "sd-pk"); a locale of no ANSI code page there runs with
// UTF-8. Every other name, and a locale that Wine gives no locale identifier, gets 1252.
struct CodePageLocales {
    unsigned codePage;
    // Exactly one space between names and none at the ends: isListed would take a doubled space
    // for an empty name, and an empty locale name would then match.
    const char* names; // lower case, separated by spaces
};
// Names are matched whole, so "pl" and "pl-pl" both need an entry. The fuzz target for the game's
// locale traps on a code page outside its own list, so a new one here has to be added there too.
constexpr CodePageLocales kLocales[] = {
    {874, "th th-th"},
    {932, "ja ja-jp"},
    {936, "zh zh-cn zh-hans zh-hans-cn zh-hans-sg zh-sg"},
    {949, "ko ko-kr"},
    {950, "zh-hant zh-hant-hk zh-hant-mo zh-hant-tw zh-hk zh-mo zh-tw"},
    {1250, "bs bs-latn bs-latn-ba cs cs-cz hr hr-ba hr-hr hu hu-hu pl pl-pl ro ro-md ro-ro sk "
           "sk-sk sl sl-si sq sq-al sr sr-latn sr-latn-ba sr-latn-me sr-latn-rs tk tk-latn "
           "tk-latn-tm tk-tm"},
    {1251, "az-cyrl az-cyrl-az ba ba-cyrl ba-cyrl-ru ba-ru be be-by bg bg-bg bs-cyrl bs-cyrl-ba ky "
           "ky-cyrl ky-cyrl-kg ky-kg mk mk-mk mn mn-cyrl mn-cyrl-mn mn-mn ru ru-md ru-ru sah "
           "sah-cyrl sah-cyrl-ru sah-ru sr-cyrl sr-cyrl-ba sr-cyrl-me sr-cyrl-rs tg tg-cyrl "
           "tg-cyrl-tj tg-tj tt tt-cyrl tt-cyrl-ru tt-ru uk uk-ua uz-cyrl uz-cyrl-uz"},
    {1253, "el el-gr"},
    {1254, "az az-latn az-latn-az tr tr-tr uz uz-latn uz-latn-uz"},
    {1255, "he he-il"},
    {1256,
     "ar ar-ae ar-bh ar-dz ar-eg ar-iq ar-jo ar-kw ar-lb ar-ly ar-ma ar-om ar-qa ar-sa ar-sy "
     "ar-tn ar-ye ckb ckb-iq fa fa-af fa-ir ku ku-arab ku-arab-iq pa-arab pa-arab-pk prs prs-af "
     "prs-arab prs-arab-af sd sd-arab sd-arab-pk sd-pk ug ug-arab ug-arab-cn ug-cn ur ur-in "
     "ur-pk"},
    {1257, "et et-ee lt lt-lt lv lv-lv"},
    {1258, "vi vi-vn"},
    {65001,
     "am am-et as as-in bn bn-bd bn-in bo bo-cn bo-tibt bo-tibt-cn chr chr-cher chr-cher-us "
     "chr-us dv dv-mv dz dz-bt en-ae gu gu-in hi hi-in hy hy-am ii ii-cn ii-yiii ii-yiii-cn "
     "ka ka-ge kk kk-cyrl kk-cyrl-kz kk-kz km km-kh kn kn-in kok kok-in ks-deva ks-deva-in "
     "lo lo-la mi mi-latn mi-latn-nz mi-nz ml ml-in mn-mong mn-mong-cn mn-mong-mn mni mni-in "
     "mr mr-in mt mt-mt my my-mm ne ne-in ne-np om om-et or or-in pa pa-guru pa-guru-in "
     "pa-in ps ps-af sa sa-deva sa-deva-in sa-in sd-deva sd-deva-in si si-lk so so-so st "
     "st-za syr syr-sy syr-syrc syr-syrc-sy ta ta-in ta-lk te te-in ti ti-er ti-et ts ts-za "
     "ve ve-za yi yi-001"},
};

// The modifiers of Unix locale names that Wine reads as the script of the locale ("@latin" makes
// "sr_RS@latin" the locale sr-Latn-RS); it passes over every other modifier ("@euro").
struct ScriptModifier {
    std::string_view modifier;
    std::string_view script;
};
// Compared with the modifier as written, without lowering its case: "@latin" matches, "@Latin"
// does not.
constexpr ScriptModifier kScriptModifiers[] = {
    {"arabic", "arab"},     {"chakma", "cakm"},   {"cherokee", "cher"}, {"cyrillic", "cyrl"},
    {"devanagari", "deva"}, {"gurmukhi", "guru"}, {"javanese", "java"}, {"latin", "latn"},
    {"mongolian", "mong"},  {"syriac", "syrc"},   {"tibetan", "tibt"},  {"tifinagh", "tfng"},
    {"vai", "vaii"},        {"yi", "yiii"},
};

constexpr unsigned kWesternCodePage = 1252;
// LOCALE_NAME_MAX_LENGTH, which bounds the Unix name Wine turns into a Windows one.
constexpr std::size_t kWineNameLimit = 85;

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The parameter is unsigned because std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isListed(std::string_view names, std::string_view name) {
    for (std::size_t at = 0; at <= names.size();) {
        // The last name has no space after it; min turns npos into the end of the list, and the
        // next start then lies past it and ends the loop.
        const std::size_t end = std::min(names.find(' ', at), names.size());
        if (names.substr(at, end - at) == name) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// An unset variable and an empty one both come back as "", which wineAnsiCodePage treats alike.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

LocaleVariables ownLocaleVariables() {
    // The order must follow the fields of LocaleVariables.
    return {variable("LC_ALL"), variable("LC_CTYPE"), variable("LANG"), variable("LOCPATH")};
}

LocaleVariables localeVariablesIn(std::string_view environment) {
    LocaleVariables locale;
    bool seen[4] = {false, false, false, false};
    for (std::size_t at = 0; at < environment.size();) {
        // A last entry without its closing zero is still read, up to the end of the block.
        const std::size_t end = std::min(environment.find('\0', at), environment.size());
        const std::string_view entry = environment.substr(at, end - at);
        at = end + 1;
        // As getenv does, the first of a name counts.
        const std::pair<std::string_view, std::string*> names[] = {{"LC_ALL=", &locale.lcAll},
                                                                   {"LC_CTYPE=", &locale.lcCtype},
                                                                   {"LANG=", &locale.lang},
                                                                   {"LOCPATH=", &locale.locPath}};
        for (std::size_t i = 0; i < 4; ++i) {
            // The prefix includes the "=", so "LANGUAGE=de" is not taken for LANG. An empty value
            // also counts as seen: after "LANG=", a later "LANG=pl_PL" is ignored.
            if (!seen[i] && entry.substr(0, names[i].first.size()) == names[i].first) {
                *names[i].second = std::string(entry.substr(names[i].first.size()));
                seen[i] = true;
            }
        }
    }
    return locale;
}

unsigned ansiCodePageOfLocaleName(std::string_view name) {
    if (name.size() >= kWineNameLimit) {
        return kWesternCodePage;
    }
    // language[_territory][.charset][@modifier]; the charset plays no part.
    const std::size_t separator = name.find_first_of("_.@");
    std::string windows;
    if (separator == std::string_view::npos) {
        if (name == "C" || name == "POSIX") {
            return kWesternCodePage;
        }
        windows = lowerCase(name);
    } else {
        std::string_view territory;
        std::string_view modifier;
        std::size_t rest = separator;
        if (name[separator] == '_') {
            rest = name.find_first_of(".@", separator + 1);
            territory = name.substr(separator + 1, rest - separator - 1);
        }
        if (rest != std::string_view::npos) {
            const std::size_t at = name.find('@', rest);
            if (at != std::string_view::npos) {
                modifier = name.substr(at + 1);
            }
        }
        windows = lowerCase(name.substr(0, separator));
        for (const ScriptModifier& script : kScriptModifiers) {
            if (modifier == script.modifier) {
                windows += '-';
                windows += script.script;
            }
        }
        if (name[separator] == '_') {
            // A script written before the territory ("zh_Hant_TW") is read as in "zh-Hant-TW".
            std::string rest = lowerCase(territory);
            std::replace(rest.begin(), rest.end(), '_', '-');
            windows += '-';
            windows += rest;
        }
    }
    for (const CodePageLocales& locales : kLocales) {
        if (isListed(locales.names, windows)) {
            return locales.codePage;
        }
    }
    return kWesternCodePage;
}

unsigned wineAnsiCodePage(const LocaleVariables& locale) {
    std::string name;
    if (const std::optional<CharacterLocale> loaded = characterLocaleOf(locale)) {
        name = loaded->name;
    } else {
        // Where the C library could not be asked, the variable that decides is taken to name a
        // locale it has, as it does for nearly every player.
        name = !locale.lcAll.empty()     ? locale.lcAll
               : !locale.lcCtype.empty() ? locale.lcCtype
                                         : locale.lang;
    }
    // Character handling left at "C": for that Wine takes LC_ALL's name as it stands.
    if (name.empty() || name == "C") {
        name = locale.lcAll;
    }
    return name.empty() ? kWesternCodePage : ansiCodePageOfLocaleName(name);
}

} // namespace codepage
