#pragma once
// The text of a settings store's file, read as the settings library reads its INI files and
// rewritten in place: a write changes only the values of the keys it sets (and adds the ones
// missing), every other byte stays, and no other key's value changes.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class IniText {
public:
    explicit IniText(const QByteArray& text = {});

    // The value of "section/key", as the settings library gives it, with one difference: a value
    // with a comma outside quotes is its whole text, not a list ("wine , --debug" stays so).
    std::optional<QString> value(QStringView section, QStringView key) const;
    // The same for a whole key as the library names it ("Options/ServerName").
    std::optional<QString> value(const QString& fullKey) const;
    // Every key the text holds, whole.
    QStringList keys() const;
    // Whether the value of the key holds a comma outside quotes (where the library reads a list).
    bool isList(const QString& fullKey) const;

    // Whether some line can be read neither as a section, a key nor a comment; such lines are
    // ignored on reading and kept where they stand on writing.
    bool malformed() const { return !m_unreadable.empty(); }
    // The text of each such line, in file order.
    std::vector<QByteArray> unreadableLines() const;

    // The text with these keys of the section set: only the values of their lines change; a key
    // missing from the text is added to the section (the section is added when missing), in the
    // file's own line ends.
    QByteArray withValues(const QString& section,
                          const std::vector<std::pair<QString, QString>>& values) const;
    // A value as written so that the library and this reader read it back exactly.
    static QByteArray encodedValue(const QString& value);

    const QByteArray& text() const { return m_text; }

private:
    struct Line {
        enum class Kind { Header, Key, Unreadable };
        Kind kind = Kind::Key;
        qsizetype start = 0;  // the line's first byte
        qsizetype length = 0; // up to its end (a line end or a comment), without it
        qsizetype equals = -1;
        int section = 0; // the section it belongs to (a header: the one it opens)
    };
    struct Chunk {
        int section = 0;
        qsizetype start = 0; // just after its header line (or the text's start)
        qsizetype end = 0;   // the start of the next header's own line (or the text's end)
    };

    bool markBeginsKey(const Line& first) const;
    QString keyOf(const Line& line, std::size_t index) const;
    QString decodedValue(const Line& line, bool* list = nullptr) const;
    QByteArray lineBreak() const;

    QByteArray m_text;
    qsizetype m_bodyStart = 0; // after a byte-order mark
    std::vector<Line> m_lines;
    std::vector<QString> m_sections; // names with their "/" ("" for the top)
    std::vector<Chunk> m_chunks;
    std::vector<std::size_t> m_unreadable;
    QHash<QString, std::size_t> m_winner; // the line whose value each key has
};
