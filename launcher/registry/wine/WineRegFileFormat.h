#pragma once
// What the parts of WineRegFile share: lines and blanks as Wine's loader reads them, and key
// paths in the folded form that the index hashes. Inline, as they sit in the inner loops.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace reg::wineformat {

constexpr quint64 kHashBasis = 14695981039346656037ULL;
constexpr quint64 kHashPrime = 1099511628211ULL;

inline qsizetype lineEnd(const QByteArray& bytes, qsizetype from) {
    const qsizetype nl = bytes.indexOf('\n', from);
    return nl < 0 ? bytes.size() : nl + 1;
}

// The end of a line's text: before its "\n" and a "\r" before that, as Wine reads lines.
inline qsizetype textEnd(const QByteArray& bytes, qsizetype begin, qsizetype end) {
    if (end > begin && bytes[end - 1] == '\n') {
        --end;
        if (end > begin && bytes[end - 1] == '\r')
            --end;
    }
    return end;
}

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline qsizetype skipSpaces(QByteArrayView text, qsizetype from, qsizetype to) {
    while (from < to && isSpace(text[from]))
        ++from;
    return from;
}

inline bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Key and value names are matched without regard to case; most are plain ASCII.
inline QString fold(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c.unicode() >= 128)
            return text.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return folded;
}

// A key path as Wine takes it, piece by piece, in folded letters: repeated and trailing
// separators name nothing more, and a leading one makes it no key at all.
inline std::optional<QString> canonical(const QString& path) {
    if (path.startsWith(u'\\'))
        return std::nullopt;
    QString joined;
    joined.reserve(path.size());
    for (qsizetype i = 0; i < path.size();) {
        if (path[i] == u'\\') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < path.size() && path[j] != u'\\')
            ++j;
        if (!joined.isEmpty())
            joined += u'\\';
        joined += QStringView(path).sliced(i, j - i);
        i = j;
    }
    return fold(joined);
}

inline quint64 hashStep(quint64 hash, QChar c) {
    return (hash ^ c.unicode()) * kHashPrime;
}

inline quint64 hashOf(QStringView path) {
    quint64 hash = kHashBasis;
    for (const QChar c : path)
        hash = hashStep(hash, c);
    return hash ? hash : 1; // 0 marks a line that is no key
}

// Where the data of a value line (its text from the '"' or '@') begins, past the name, the
// '=' and the blanks about it; -1 when Wine cannot read the name. Sets the name when asked.
qsizetype dataStartOf(QByteArrayView line, QString* name);

} // namespace reg::wineformat
