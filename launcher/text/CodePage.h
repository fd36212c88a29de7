#pragma once
// The launcher's texts in the system's 8-bit code page (common/codepage), in which the game and
// its peers keep them. A character the code page has no byte of its own for is written as "?":
// a near letter could turn a full-width quote into a real one in a name or a command.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

// The ANSI code page: GetACP() on Windows, else the one Wine would give a program started in
// this one's locale.
unsigned systemAnsiCodePage();

// Decodes a byte stream that arrives in pieces: a double-byte character cut between two
// pieces is kept until its second byte comes.
class AnsiStreamDecoder {
public:
    QString decode(QByteArrayView bytes);

private:
    QByteArray m_pending;
};
