#pragma once
// The game's registry holds its texts in its 8-bit code page, Windows-1252.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace reg {
inline QString fromAnsi(QByteArrayView bytes) {
    return QStringDecoder("windows-1252").decode(bytes);
}
inline QByteArray toAnsi(const QString& text) {
    return QStringEncoder("windows-1252").encode(text);
}
} // namespace reg
