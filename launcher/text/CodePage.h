#pragma once
// The system's 8-bit code page, in which the game and its peers keep their texts: on Windows
// the ANSI code page through the system's own conversion, elsewhere Windows-1252 (the game's
// code page under Wine). A character the code page lacks is written as "?".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

// Decodes a byte stream that arrives in pieces: a double-byte character cut between two
// pieces is kept until its second byte comes.
class AnsiStreamDecoder {
public:
    QString decode(QByteArrayView bytes);

private:
    QByteArray m_pending;
};
