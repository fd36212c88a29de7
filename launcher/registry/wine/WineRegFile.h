#pragma once
// One of a Wine prefix's registry files (user.reg, system.reg) as text: finds keys and values
// as Wine's loader reads them and edits them in place, leaving every other byte of the file as
// it was. The index holds offsets and hashes only, so a large file costs little more than its
// own bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace reg {

class WineRegFile {
public:
    // A value as the registry holds it: strings as UTF-16LE with their terminating zero.
    struct Value {
        std::uint32_t kind = 0;
        QByteArray data;
    };

    // False when the bytes are not a Wine registry file.
    bool parse(QByteArray bytes);
    // Takes what "wine reg export" writes of one root's keys (UTF-16, "Windows Registry Editor
    // Version 5.00", key names unescaped after the root's name); keys are then relative to it.
    bool parseExport(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }

    // Key paths are relative to the file's root, pieces joined by backslashes, and matched
    // without regard to case; a key also exists when only keys below it are written.
    bool hasKey(const QString& path) const;
    // The value that Wine's loader ends up with: where a key or a value line appears more than
    // once the last line wins, and a last line whose data Wine cannot read leaves a value of
    // no kind and no data.
    std::optional<Value> value(const QString& path, const QString& name) const;

    // Adds an empty key when missing. The times are the modification stamp Wine writes.
    void addKey(const QString& path, qint64 unixSeconds, quint64 fileTime);
    // Sets a value: every line of it in every copy of its key is rewritten, so whichever Wine
    // reads last holds it; a new value goes at the end of the key's last copy (the key is added
    // when missing). Rewritten lines keep their line ends, header lines are never touched.
    void setValue(const QString& path, const QString& name, const Value& value, qint64 unixSeconds,
                  quint64 fileTime);

    bool isWin64() const { return m_win64; }

    // Wine's escaping of a string between the given delimiters, and its reverse.
    static QByteArray escape(const QString& text, char open, char close);
    static QString unescape(QByteArrayView text, int& pos, char close);

private:
    struct Section {
        qsizetype header = 0;    // start of the "[...]" line
        qsizetype headerEnd = 0; // just past its line break
        qsizetype end = 0;       // start of the next key's line, or the end of the file
        quint64 hash = 0;        // of the key's folded path; 0 for a line Wine takes for no key
    };
    struct ValueLine {
        qsizetype begin = 0;
        qsizetype dataBegin = 0; // just past the '=' and the blanks after it
        qsizetype end = 0;       // past the line break of its last continued line
        QString name;
    };

    // Hashes of a key's folded path and of each path above it, the shortest first.
    using Hashes = std::vector<quint64>;

    void index();
    // From a header's text after its '['; false when Wine takes the line for no key.
    static bool keyHashes(QByteArrayView header, Hashes& hashes);
    static Hashes prefixHashes(const QString& canonicalPath);
    void noteKey(int section, const Hashes& hashes, const Hashes& before);
    QString sectionPath(const Section& section) const;
    // The sections of a key (its path as canonical() gives it), in the file's order.
    QList<int> sectionsOf(const QString& canonicalPath) const;
    QList<ValueLine> valueLines(const Section& section) const;
    // Reads a value's data from just past its '=', as Wine's loader does; end comes in as the
    // end of the first line and goes out past the last line the value goes on over. Without
    // wantData only the extent is found (and a string's text is not made). open is set when
    // hex data goes on past the end of the file.
    Value readData(qsizetype dataBegin, qsizetype& end, bool wantData, bool* open = nullptr) const;
    qsizetype valueLineEnd(qsizetype lineBegin, qsizetype dataBegin, bool* open = nullptr) const;
    // Where a new value line goes in the section; open as readData sets it for the line before.
    qsizetype insertionPoint(int section, bool& open) const;
    QByteArray lineBreak(qsizetype lineBegin) const;
    QString spelled(const QString& path) const;
    // Replaces length bytes at at, inside the given section, and moves the sections after it.
    void splice(int section, qsizetype at, qsizetype length, QByteArrayView bytes);
    void stamp(int section, quint64 fileTime);
    static QByteArray encode(const QString& name, const Value& value);

    QByteArray m_bytes;
    QList<Section> m_sections;
    // The hash of every key's folded path, and of every path above it, to the first section at
    // or below it.
    QHash<quint64, int> m_keys;
    bool m_win64 = false;
};

} // namespace reg
