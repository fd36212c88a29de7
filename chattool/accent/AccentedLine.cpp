#include "accent/AccentedLine.h"

#include "accent/AccentText.h"
#include "codepage/CodePage.h"
#include "text/BestFit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace glimmer {

namespace {

// Stands for a character of more than one byte, or of one byte from 0x80 up: none of them is a
// letter that the accents replace, and each is one character, as the game reads it.
constexpr char16_t kOther = 0xFFFD;

// Gives one value again and again.
class Steady : public UniformSource {
public:
    explicit Steady(double value) : m_value(value) {}
    double next() override { return m_value; }

private:
    double m_value;
};

using Letters = std::array<bool, 128>;

// The ASCII characters whose bytes in this code page depend on the draws: those with two forms
// (or a form and the letter kept) that are written as different bytes.
Letters varyingIn(unsigned page) {
    // Each draw has a range of 2, 4 or 6, so the six values (j + 0.5) / 6 give every form.
    static const std::array<QString, 128> forms = [] {
        std::array<QString, 128> all;
        for (char16_t c = 0; c < 128; ++c) {
            for (int j = 0; j < 6; ++j) {
                Steady steady((j + 0.5) / 6);
                const QChar form = AccentText(QString(QChar(c)), steady)[0];
                if (!all[c].contains(form)) {
                    all[c].append(form);
                }
            }
        }
        return all;
    }();
    Letters varying{};
    for (char16_t c = 0; c < 128; ++c) {
        std::optional<unsigned char> first;
        for (const QChar form : forms[c]) {
            const auto written = form == QChar(c) ? std::nullopt : formByte(form.unicode(), page);
            const auto byte = static_cast<unsigned char>(written ? *written : c);
            varying[c] = varying[c] || (first && *first != byte);
            first = byte;
        }
    }
    return varying;
}

// Kept for the code page of the last line: the game's stays the same for as long as it runs.
const Letters& varyingLetters(unsigned page) {
    thread_local unsigned last = 0;
    thread_local Letters letters{};
    if (page != last) {
        letters = varyingIn(page);
        last = page;
    }
    return letters;
}

} // namespace

std::string AccentChatLine(std::string_view bytes, unsigned codePage, UniformSource& random,
                           bool* varies) {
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
    if (varies) {
        const Letters& varying = varyingLetters(page);
        *varies = std::any_of(text.begin(), text.end(),
                              [&](QChar c) { return c.unicode() < 128 && varying[c.unicode()]; });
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
