#pragma once
// What the launcher tells the list server about a hosted game: the listing name and the
// listing record sent on the listing connection.
#include <QByteArray>
#include <QString>

// The mode word appended to the server name for game mode 0..4 (Race, Coop, Battle, Capture,
// Treasure); nothing for any other value (no mode selected).
QString modeWord(int gameMode);

// The first 22 characters of the server name, padded with blanks to 22, then the mode word, with
// leading and trailing blanks stripped: at most 31 characters.
QString listingName(const QString& serverName, int gameMode);

// The record as it goes on the wire: 10052 as two bytes (least significant first), the name in
// Windows-1252, one zero byte and 66 zero bytes.
QByteArray listingRecord(const QString& listingName);

inline constexpr quint16 kListingMagic = 10052;
inline constexpr quint16 kListPort = 10057;
inline constexpr quint16 kListingPort = 10054;
