/*
 * Overloads PrintTo beside the global QString and QStringList types, where GoogleTest finds it by
 * argument-dependent lookup.
 */
#pragma once
// Readable Qt values in GoogleTest failure messages.
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& item : list)
        *out << " \"" << item.toStdString() << '"';
    *out << " }";
}
