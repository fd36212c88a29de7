#pragma once
// The text of the settings store's file, read and rewritten line by line: a value comes back
// exactly as the player wrote it, and a write changes only the lines of the keys it sets.
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class IniText {
public:
    explicit IniText(const QByteArray& text = {});

    // The key's value, or nothing when the key is missing or stands on a line that cannot be
    // read. A value in double quotes loses them (with \" and \\ inside); any other value is the
    // text after "=" with the blanks round it removed, commas, backslashes and all.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Whether some line is neither a section, a key nor a comment.
    bool malformed() const { return m_malformed; }
    // The text with these keys of the section set: every other line stays byte for byte,
    // except the lines that cannot be read, which are dropped. Keys the section lacks are
    // added at its end in the order given; a missing section is added at the end.
    QByteArray withValues(const QString& section,
                          const std::vector<std::pair<QString, QString>>& values) const;
    // A value as written: quoted when it would not read back whole otherwise, here or by the
    // settings library (blanks at either end, a quote, a backslash, ",", ";", "=" or "@").
    static QByteArray encodedValue(const QString& value);

private:
    struct Line {
        enum class Kind { Other, Section, Key, Bad };
        QByteArray raw; // with its line break
        Kind kind = Kind::Other;
        bool inSection = false; // under a readable section header
        QString section;
        QString key;
        QString value;
    };
    QByteArray m_bom;
    std::vector<Line> m_lines;
    bool m_malformed = false;
};
