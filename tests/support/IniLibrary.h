#pragma once
// The settings library's own reading of an ini file, to hold the store's reading against: the
// keys both can name, and a list's text as either spells it.
#include <QSettings>
#include <QString>
#include <QVariant>

#include <map>

// Only such keys can be asked for by name.
inline bool plainKey(const QString& key) {
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') &&
           !key.contains(QStringLiteral("//"));
}

// Also without marks: where a comma ends an item, the decoder drops a mark that begins the next.
inline QString withoutBlanks(QString text) {
    text.remove(u' ');
    text.remove(u'\t');
    text.remove(QChar(0xFEFF));
    return text;
}

// Where the library reads a list: of strings, or of values one of which is typed.
inline bool isLibraryList(const QVariant& value) {
    return value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList;
}

// Every plain key the library reads from the file, with its value, each section read (the
// library reads a section lazily, at the first key asked for in it). The library keeps the
// files it read, known by name, size and time: give it a new name each time.
inline std::map<QString, QVariant> libraryValues(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    std::map<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        if (plainKey(key))
            values[key] = settings.value(key);
    return values;
}
