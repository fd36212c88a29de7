/*
 * Splits text into pieces by shortening a view from the front. Positions count from 1 so that 0
 * can mean none found, which is why callers subtract 1 before slicing. SplitText skips the
 * delimiters at the start once; after that TakePiece copies out one piece and skips the run behind
 * it, so that each call begins on a piece.
 */
#include "listserver/modParseString.h"

namespace {

bool isDelimiter(QChar c, QStringView delimiters) {
    // The sets used are one or two characters long, so a plain scan beats any lookup table.
    for (QChar d : delimiters)
        if (d == c)
            return true;
    return false;
}

} // namespace

qsizetype FindDelimiter(QStringView text, QStringView delimiters) {
    if (delimiters.size() == 1) {
        // The -1 of indexOf for no match becomes 0, and a match at index 0 becomes 1.
        const qsizetype at = text.indexOf(delimiters.front());
        return at < 0 ? 0 : at + 1;
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isDelimiter(text[i], delimiters))
            return i + 1;
    return 0;
}

qsizetype FindNonDelimiter(QStringView text, QStringView delimiters) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!isDelimiter(text[i], delimiters))
            return i + 1;
    return 0;
}

bool TakePiece(QStringView& remaining, QString& piece, QStringView delimiters) {
    const qsizetype d = FindDelimiter(remaining, delimiters);
    if (d == 0) {
        piece = remaining.toString();
        remaining = QStringView();
        return false;
    }
    piece = remaining.left(d - 1).toString();
    remaining = remaining.sliced(d - 1);
    // A run of delimiters that reaches the end of the text has no piece behind it: with ";" as
    // delimiter, "a;;" gives "a" and false.
    const qsizetype n = FindNonDelimiter(remaining, delimiters);
    if (n == 0) {
        remaining = QStringView();
        return false;
    }
    remaining = remaining.sliced(n - 1);
    return true;
}

int SplitText(QStringView text, QList<QString>& pieces, QStringView delimiters) {
    const qsizetype n = FindNonDelimiter(text, delimiters);
    if (n == 0) {
        pieces.clear();
        return 0;
    }
    // The remaining text is a view that moves forward, so the whole split is linear in the text.
    QStringView remaining = text.sliced(n - 1);
    // text must not view a string held in pieces, since the list is emptied while remaining still
    // reads from text.
    pieces.clear();
    pieces.resize(51);
    qsizetype i = 0;
    while (TakePiece(remaining, pieces[i], delimiters)) {
        ++i;
        // The next TakePiece writes straight into pieces[i], so that place must exist first: when
        // i reaches 51, the list grows to 103.
        if (i > pieces.size() - 1)
            pieces.resize(2 * i + 1);
    }
    // The call that returned false still filled pieces[i], hence one more than i.
    pieces.resize(i + 1);
    return static_cast<int>(i + 1);
}

QString trimBlanks(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.sliced(from, to - from).toString();
}
