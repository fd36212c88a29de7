/*
 * Each code point of the line passes through a fixed chain of steps as one value, which a step
 * either replaces or hands on. No accented form is itself a letter that a later step looks for, so
 * a character is replaced at most once. The steps with several forms draw from the shared random
 * source, so their order decides which draw belongs to which letter.
 */
#include "accent/AccentText.h"

#include <QList>

#include <algorithm>

namespace glimmer {

namespace {

// A draw of range k: the whole part of v * k + 1, so 1 to k.
int draw(UniformSource& random, int range) {
    // With range 6, a random value of 0.5 gives 3 + 1 = 4.
    const int value = static_cast<int>(random.next() * range) + 1;
    // Keeps the result a valid position in the table even if a source returns 1.0, which would
    // give 7 for range 6.
    return std::clamp(value, 1, range);
}

// Value counts from 1 and is not checked here; it must come from a draw over the same number of
// forms.
char32_t pick(const char32_t* forms, int value) {
    return forms[value - 1];
}

// One draw over the forms, taken whether or not r is the letter, so that every character
// uses the same draws; r becomes the capital's or the small letter's form of that draw.
template <int N>
char32_t drawForm(UniformSource& random, char32_t r, char32_t capital,
                  const char32_t (&capitalForms)[N], char32_t small,
                  const char32_t (&smallForms)[N]) {
    // Drawn before the comparisons: a draw made only on a match would shift the sequence for all
    // later characters.
    const int value = draw(random, N);
    if (r == capital)
        return pick(capitalForms, value);
    if (r == small)
        return pick(smallForms, value);
    return r;
}

} // namespace

QString AccentText(const QString& line, UniformSource& random) {
    // The order within each table matters: draw 1 turns A into À but a into ä, so reordering
    // changes the output for the same random sequence.
    static constexpr char32_t kCapitalA[] = {U'À', U'Á', U'Â', U'Ã', U'Ä', U'Å'};
    static constexpr char32_t kSmallA[] = {U'ä', U'å', U'â', U'ã', U'á', U'à'};
    static constexpr char32_t kCapitalE[] = {U'È', U'É', U'Ê', U'Ë'};
    static constexpr char32_t kSmallE[] = {U'ê', U'è', U'ë', U'é'};
    static constexpr char32_t kCapitalI[] = {U'Ì', U'Í', U'Î', U'Ï'};
    static constexpr char32_t kSmallI[] = {U'ï', U'î', U'í', U'ì'};
    static constexpr char32_t kCapitalO[] = {U'Ò', U'Ó', U'Ô', U'Õ', U'Ö', U'Ø'};
    static constexpr char32_t kSmallO[] = {U'ò', U'ó', U'ô', U'õ', U'ö', U'ø'};
    static constexpr char32_t kCapitalU[] = {U'Ù', U'Ú', U'Û', U'Ü'};
    static constexpr char32_t kSmallU[] = {U'ù', U'ú', U'û', U'ü'};
    static constexpr char32_t kSmallY[] = {U'ý', U'ÿ'};

    QString result;
    result.reserve(line.size());
    for (const char32_t c : line.toUcs4()) {
        char32_t r = drawForm(random, c, U'A', kCapitalA, U'a', kSmallA);

        switch (r) {
        case U'C':
            r = U'Ç';
            break;
        case U'c':
            r = U'ç';
            break;
        case U'D':
            r = U'Ð';
            break;
        case U'd':
            r = U'ð';
            break;
        default:
            break;
        }

        r = drawForm(random, r, U'E', kCapitalE, U'e', kSmallE);

        r = drawForm(random, r, U'I', kCapitalI, U'i', kSmallI);

        if (r == U'N') {
            r = U'Ñ';
        } else if (r == U'n') {
            r = U'ñ';
        }

        r = drawForm(random, r, U'O', kCapitalO, U'o', kSmallO);

        r = drawForm(random, r, U'U', kCapitalU, U'u', kSmallU);

        if (r == U'Y') {
            r = U'Ý';
        }

        // The sixth draw, taken outside the switch so that characters other than y use it up too.
        const int y = draw(random, 2);
        switch (r) {
        case U'y':
            r = pick(kSmallY, y);
            break;
        case U'B':
            r = U'ß';
            break;
        case U'P':
            r = U'Þ';
            break;
        case U'p':
            r = U'þ';
            break;
        case U's':
            r = U'$';
            break;
        case U'S':
            r = U'Š';
            break;
        case U'?':
            r = U'¿';
            break;
        case U'!':
            r = U'¡';
            break;
        default:
            break;
        }

        // Every replacement fits one UTF-16 unit, so only an unchanged character needs a pair
        // here. AccentChatLine relies on this when it compares text and result index by index.
        if (QChar::requiresSurrogates(r)) {
            result.append(QChar::highSurrogate(r));
            result.append(QChar::lowSurrogate(r));
        } else {
            result.append(QChar(static_cast<char16_t>(r)));
        }
    }
    return result;
}

} // namespace glimmer
