#include "accent/AccentedLine.h"

#include "accent/AccentText.h"
#include "codepage/CodePage.h"
#include "text/BestFit.h"

#include <vector>

namespace glimmer {

namespace {

// Stands for a character of more than one byte, or of one byte from 0x80 up: none of them is a
// letter that the accents replace, and each is one character, as the game reads it.
constexpr char16_t kOther = 0xFFFD;

} // namespace

std::string AccentChatLine(std::string_view bytes, unsigned codePage, UniformSource& random,
                           bool* replacesAny) {
    const unsigned page = codePage ? codePage : codepage::systemCodePage();
    // The letters stand as themselves: every letter the accents replace is an ASCII one, and a
    // byte below 0x80 that trails a double-byte character is part of that character.
    QString text;
    std::vector<std::size_t> at; // the byte of each character that is one ASCII byte
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = codepage::characterLength(bytes, i, page);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool ascii = length == 1 && byte < 0x80;
        text.append(QChar(ascii ? char16_t(byte) : kOther));
        at.push_back(ascii ? i : std::string_view::npos);
        i += length;
    }
    const QString accented = AccentText(text, random);
    if (replacesAny) {
        *replacesAny = accented != text;
    }
    std::string line(bytes);
    for (qsizetype k = 0; k < text.size() && k < accented.size(); ++k) {
        if (accented[k] == text[k] || at[std::size_t(k)] == std::string_view::npos) {
            continue;
        }
        if (const auto byte = formByte(accented[k].unicode(), page)) {
            line[at[std::size_t(k)]] = static_cast<char>(*byte);
        }
    }
    return line;
}

QString chatLineText(std::string_view bytes, unsigned codePage) {
    const std::u16string text = codepage::decode(bytes, codePage);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace glimmer
