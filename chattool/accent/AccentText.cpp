#include "accent/AccentText.h"

#include <QList>

#include <algorithm>

namespace glimmer {

namespace {

// A draw of range k: the whole part of v * k + 1, so 1 to k.
int draw(UniformSource& random, int range) {
    const int value = static_cast<int>(random.next() * range) + 1;
    return std::clamp(value, 1, range);
}

char32_t pick(const char32_t* forms, int value) {
    return forms[value - 1];
}

} // namespace

QString AccentText(const QString& line, UniformSource& random) {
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
        char32_t r = c;

        const int a = draw(random, 6);
        if (r == U'A') {
            r = pick(kCapitalA, a);
        } else if (r == U'a') {
            r = pick(kSmallA, a);
        }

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

        const int e = draw(random, 4);
        if (r == U'E') {
            r = pick(kCapitalE, e);
        } else if (r == U'e') {
            r = pick(kSmallE, e);
        }

        const int i = draw(random, 4);
        if (r == U'I') {
            r = pick(kCapitalI, i);
        } else if (r == U'i') {
            r = pick(kSmallI, i);
        }

        if (r == U'N') {
            r = U'Ñ';
        } else if (r == U'n') {
            r = U'ñ';
        }

        const int o = draw(random, 6);
        if (r == U'O') {
            r = pick(kCapitalO, o);
        } else if (r == U'o') {
            r = pick(kSmallO, o);
        }

        const int u = draw(random, 4);
        if (r == U'U') {
            r = pick(kCapitalU, u);
        } else if (r == U'u') {
            r = pick(kSmallU, u);
        }

        if (r == U'Y') {
            r = U'Ý';
        }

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
