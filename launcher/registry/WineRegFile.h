#pragma once
// One of a Wine prefix's registry files (user.reg, system.reg) as text: finds keys and values
// and edits them in place, leaving every other byte of the file as it was.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace reg {

class WineRegFile {
public:
    // A value as the registry holds it: strings as UTF-16LE with their terminating zero.
    struct Value {
        std::uint32_t kind = 0;
        QByteArray data;
    };

    // False when the bytes are not a Wine registry file.
    bool parse(const QByteArray& bytes);
    // Takes what "wine reg export" writes of one root's keys (UTF-16, "Windows Registry Editor
    // Version 5.00", key names unescaped after the root's name); keys are then relative to it.
    bool parseExport(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }

    // Key paths are relative to the file's root, pieces joined by single backslashes, and
    // matched without regard to case; a key also exists when only keys below it are written.
    bool hasKey(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;

    // Adds an empty key when missing. The times are the modification stamp Wine writes.
    void addKey(const QString& path, qint64 unixSeconds, quint64 fileTime);
    // Sets a value, adding its key when missing.
    void setValue(const QString& path, const QString& name, const Value& value, qint64 unixSeconds,
                  quint64 fileTime);

    bool isWin64() const { return m_win64; }

    // Wine's escaping of a string between the given delimiters, and its reverse.
    static QByteArray escape(const QString& text, char open, char close);
    static QString unescape(QByteArrayView text, int& pos, char close);

private:
    struct Section {
        QString path;
        QString folded;            // path in case-folded letters
        qsizetype header = 0;      // start of the "[...]" line
        qsizetype headerClose = 0; // its closing ']'
        qsizetype headerEnd = 0;   // just past its line break
        qsizetype end = 0;         // start of the next key's line, or the end of the file
    };
    struct ValueLine {
        qsizetype begin = 0;
        qsizetype end = 0; // past the line break of its last continued line
        QString name;
        QByteArray data; // the text after '='
    };

    void index();
    int findSection(const QString& path) const;
    QList<ValueLine> valueLines(const Section& section) const;
    QString spelled(const QString& path) const;
    void stamp(int section, qint64 unixSeconds, quint64 fileTime);
    static std::optional<Value> decode(const QByteArray& data);
    static QByteArray encode(const QString& name, const Value& value);

    QByteArray m_bytes;
    QList<Section> m_sections;
    bool m_win64 = false;
};

} // namespace reg
