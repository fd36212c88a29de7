#pragma once
// Cuts a text into pieces at any of a set of delimiter characters; runs of delimiters and
// delimiters at either end produce no piece, so no piece is ever empty.
#include <QList>
#include <QString>
#include <QStringView>

// Position (from 1) of the first character of text that is in delimiters, or 0.
qsizetype FindDelimiter(QStringView text, QStringView delimiters);
// Position (from 1) of the first character of text that is not in delimiters, or 0.
qsizetype FindNonDelimiter(QStringView text, QStringView delimiters);
// Takes the next piece off the front of remaining (which must not start with a delimiter) and
// leaves remaining at the start of the piece after it. Returns whether another piece follows.
bool TakePiece(QStringView& remaining, QString& piece, QStringView delimiters);
// Splits text into pieces and returns their count. The list starts with room for 51 pieces,
// doubles whenever it is full and is cut to the count at the end.
int SplitText(QStringView text, QList<QString>& pieces, QStringView delimiters);
// The text without the blanks at either end (blanks only, unlike QString::trimmed).
QString trimBlanks(QStringView text);
