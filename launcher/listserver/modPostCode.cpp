/*
 * Builds the name under which a hosted game is listed and wraps it in a byte record.
 */
#include "listserver/modPostCode.h"

#include "listserver/modParseString.h"

#include "text/CodePage.h"

QString modeWord(int gameMode) {
    switch (gameMode) {
    case 0:
        return QStringLiteral(" Race");
    case 1:
        return QStringLiteral(" Coop");
    case 2:
        return QStringLiteral(" Battle");
    case 3:
        return QStringLiteral(" Capture");
    case 4:
        return QStringLiteral(" Treasure");
    default:
        return QString();
    }
}

QString listingName(const QString& serverName, int gameMode) {
    // The padding puts the mode word at a fixed column: "Bob" with mode 1 becomes "Bob", 19 blanks
    // and " Coop". Without a mode word, the trim takes the padding off again.
    return trimBlanks(serverName.left(22).leftJustified(22, u' ') + modeWord(gameMode));
}

QByteArray listingRecord(const QString& listingName) {
    QByteArray record;
    // 10052 is 0x2744, so 0x44 goes first and 0x27 second.
    record.append(char(kListingMagic & 0xff));
    record.append(char(kListingMagic >> 8));
    record.append(toAnsi(listingName));
    record.append(char(0));
    record.append(QByteArray(66, '\0'));
    return record;
}
