// Linux: the form's own byte from the game's code page, else Windows' best fit of it, from a
// table of the forms the accents write: what WideCharToMultiByte with its default flags gives
// for each under Wine 8, where the code page lacks the form and the answer is one byte.
#include "text/BestFit.h"

#include "codepage/CodePage.h"

#include <string_view>

namespace glimmer {

namespace {

struct BestFits {
    unsigned codePage;
    std::u16string_view forms;
    std::string_view bytes; // the byte of each form
};
constexpr BestFits kBestFits[] = {
    {1250, u"ÀÃÅåãàÈÊêèÌÏïìÑñÒÕØòõøÙÛùûÿ¡", "AAAaaaEEeeIIiiNnOOOoooUUuuy!"},
    {1251, u"ÀÁÂÃÄÅäåâãáàÇçÈÉÊËêèëéÌÍÎÏïîíìÑñÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿŠ",
     "AAAAAAaaaaaaCcEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyS"},
    {1253, u"ÀÁÂÃÄÅäåâãáàÇçÈÉÊËêèëéÌÍÎÏïîíìÑñÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿŠ",
     "AAAAAAaaaaaaCcEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyyS"},
    {1254, u"Ýý", "Yy"},
    {1256, u"ÀÂÇÈÉÊËÎÏÔÙÛÜ", "AACEEEEIIOUUU"},
    {932, u"ÀÁÂÃÄÅäåâãáàÇçÐðÈÉÊËêèëéÌÍÎÏïîíìÑñÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿßÞþ¡",
     "AAAAAAaaaaaaCcDdEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyysTt!"},
    {936, u"âÐðÝýÞþ", "aDeYyTt"},
    {949, u"ÀÁÂÃÄÅäåâãáàÇçÈÉÊËêèëéÌÍÎÏïîíìÑñÒÓÔÕÖòóôõöÙÚÛÜùúûüÝýÿ",
     "AAAAAAaaaaaaCcEEEEeeeeIIIIiiiiNnOOOOOoooooUUUUuuuuYyy"},
    {950, u"ÀÁÂÃÄÅäåâãáàÇçÐðÈÉÊËêèëéÌÍÎÏïîíìÑñÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿßÞþ¡",
     "AAAAAAaaaaaaCcDeEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYyysTt!"},
};

} // namespace

std::optional<unsigned char> formByte(char16_t form, unsigned codePage) {
    const unsigned page = codePage ? codePage : codepage::systemCodePage();
    if (const auto own = codepage::byteOf(form, page)) {
        return own;
    }
    for (const BestFits& fits : kBestFits) {
        const std::size_t at = fits.forms.find(form);
        if (fits.codePage == page && at != std::u16string_view::npos) {
            return static_cast<unsigned char>(fits.bytes[at]);
        }
    }
    return std::nullopt;
}

} // namespace glimmer
