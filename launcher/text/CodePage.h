#pragma once
// The system's 8-bit code page, in which the game and its peers keep their texts: on Windows
// the ANSI code page through the system's own conversion; on Linux the one Wine gives the game
// started in the launcher's locale, converted with the C library's iconv. A character the code
// page lacks is written as "?"; a byte it leaves undefined comes back as it went.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

#ifndef _WIN32
// The ANSI code page Wine would give a program started in this one's locale.
unsigned systemAnsiCodePage();
#endif

// Decodes a byte stream that arrives in pieces: a double-byte character cut between two
// pieces is kept until its second byte comes.
class AnsiStreamDecoder {
public:
    QString decode(QByteArrayView bytes);

private:
    QByteArray m_pending;
};
