#include "settings/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringDecoder>
#include <QVariant>

#include <algorithm>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}
bool isSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
int octalDigit(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// One logical line from pos on, as the library cuts its files: a line end inside quotes or
// after a backslash does not end it, a ";" outside quotes does (what follows is a comment), and
// a line that starts with ";" is a comment. False at the end of the text.
bool scanLine(QByteArrayView text, qsizetype& pos, qsizetype& start, qsizetype& length,
              qsizetype& equals) {
    const qsizetype size = text.size();
    bool inQuotes = false;
    equals = -1;
    start = pos;
    while (start < size && isSpace(text[start]))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char c = text[i++];
        if (!isSpecial(c))
            continue;
        if (c == '=') {
            if (!inQuotes && equals < 0)
                equals = i - 1;
        } else if (isLineEnd(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = text[i++];
                // A backslash before a two-byte line end takes both.
                if (i < size && isLineEnd(escaped) && isLineEnd(text[i]) && text[i] != escaped)
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && !isLineEnd(text[i]))
                    ++i;
                while (i < size && isSpace(text[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    length = i - start;
    return length > 0;
}

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for the character they code.
QString unescapedKey(QByteArrayView key) {
    // Most keys are plain ASCII, which needs no decoding.
    if (std::all_of(key.begin(), key.end(),
                    [](char c) { return c > 0 && c < 0x7F && c != '\\' && c != '%'; }))
        return QString::fromLatin1(key);
    const QString decoded = QString::fromUtf8(key);
    QString result;
    result.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        const bool wide = decoded[i + 1] == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits > decoded.size()
                                ? 0
                                : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void chopTrailingBlanks(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// A value's text with its quotes and escapes undone, as the library reads it. With `whole`, a
// comma outside quotes is a comma of the text; without, it ends an item of a list (`items`).
// Returns whether an unquoted comma was seen.
bool unescapedValue(QByteArrayView text, bool whole, QString& result, QStringList* items) {
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                           {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                           {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const qsizetype size = text.size();
    bool list = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    qsizetype chopLimit = result.size();
    bool chop = true; // false when the text ends inside an escape
    while (i < size) {
        const char c = text[i];
        if (c == '\\') {
            if (++i >= size) {
                chop = false;
                break;
            }
            const char e = text[i++];
            const auto letter = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                             [e](const char* pair) { return pair[0] == e; });
            if (letter != std::end(kEscapes)) {
                result += QLatin1Char((*letter)[1]);
            } else if (e == 'x' || octalDigit(e) >= 0) {
                const bool hex = e == 'x';
                if (hex && i >= size) {
                    chop = false;
                    break;
                }
                if (!hex || hexDigit(text[i]) >= 0) {
                    char16_t code = hex ? 0 : char16_t(octalDigit(e));
                    for (int d;
                         i < size && (d = hex ? hexDigit(text[i]) : octalDigit(text[i])) >= 0; ++i)
                        code = char16_t((code << (hex ? 4 : 3)) + d);
                    result += QChar(code);
                    if (i >= size) {
                        chop = false;
                        break;
                    }
                }
            } else if (isLineEnd(e)) {
                if (i < size && isLineEnd(text[i]) && text[i] != e)
                    ++i; // a continued line
            }            // any other escaped character is dropped
            chopLimit = result.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = result.size();
            }
        } else if (c == ',' && !inQuotes && !whole) {
            if (!quoted)
                chopTrailingBlanks(result, chopLimit);
            if (!list && items)
                items->clear();
            list = true;
            if (items)
                items->append(result);
            result.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            list = list || (c == ',' && !inQuotes);
            qsizetype j = i + 1;
            while (j < size && text[j] != '\\' && text[j] != '"' && text[j] != ',')
                ++j;
            result += utf8(text.sliced(i, j - i));
            i = j;
        }
    }
    if (chop && !quoted)
        chopTrailingBlanks(result, chopLimit);
    if (list && items && !whole)
        items->append(result);
    return list;
}

// Values beginning with "@" that the library reads as typed values, given as their text.
QString typedText(const QString& s) {
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1()).toString();
        if (s.startsWith(QLatin1String("@String(")))
            return QStringView(s).sliced(8).chopped(1).toString();
        if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = s.at(1) == u'D';
            QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant value;
            stream >> value;
            return value.toString();
        }
        // A rectangle, size or point with the right number of fields has no text.
        const struct {
            const char* prefix;
            qsizetype fields;
        } shapes[] = {{"@Rect(", 4}, {"@Size(", 2}, {"@Point(", 2}};
        for (const auto& shape : shapes) {
            const QLatin1String prefix(shape.prefix);
            if (!s.startsWith(prefix))
                continue;
            const QStringView inner = QStringView(s).sliced(prefix.size());
            if (inner.count(u' ') + inner.count(u')') == shape.fields)
                return QString();
            break;
        }
        if (s == QLatin1String("@Invalid()"))
            return QString();
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.sliced(1);
    return s;
}

} // namespace

IniText::IniText(const QByteArray& text) : m_text(text) {
    if (m_text.startsWith(kByteOrderMark))
        m_bodyStart = kByteOrderMark.size();
    const QByteArrayView body = QByteArrayView(m_text);
    m_sections.push_back(QString());
    m_chunks.push_back({0, m_bodyStart, m_text.size()});
    QHash<QString, int> sectionIndex{{QString(), 0}};

    qsizetype pos = m_bodyStart;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    while (scanLine(body, pos, start, length, equals)) {
        Line line;
        line.start = start;
        line.length = length;
        line.equals = equals;
        line.section = m_chunks.back().section;
        const QByteArrayView content = body.sliced(start, length);
        if (content.startsWith('[')) {
            line.kind = Line::Kind::Header;
            qsizetype close = content.indexOf(']');
            if (close < 0) {
                m_unreadable.push_back(m_lines.size()); // read all the same, to its end
                close = length;
            }
            const QByteArray name = content.sliced(1, close - 1).toByteArray().trimmed();
            QString section;
            if (name.compare("general", Qt::CaseInsensitive) != 0) {
                section = name.compare("%general", Qt::CaseInsensitive) == 0
                              ? QString::fromLatin1(name.sliced(1))
                              : unescapedKey(name);
                section += u'/';
            }
            const auto found = sectionIndex.constFind(section);
            line.section = found != sectionIndex.constEnd() ? *found : int(m_sections.size());
            if (found == sectionIndex.constEnd()) {
                sectionIndex.insert(section, line.section);
                m_sections.push_back(section);
            }
            // The chunk before ends where the header's own line begins.
            qsizetype lineBegin = start;
            while (lineBegin > m_bodyStart && isBlank(m_text[lineBegin - 1]))
                --lineBegin;
            m_chunks.back().end = lineBegin;
            m_chunks.push_back({line.section, pos, m_text.size()});
        } else if (equals < 0) {
            line.kind = Line::Kind::Unreadable;
            if (!content.startsWith('#')) // the usual comment of such files
                m_unreadable.push_back(m_lines.size());
        } else {
            line.kind = Line::Kind::Key;
            const QString key = keyOf(line, m_lines.size());
            // The library reads the sections in the order of their names, each line after the
            // one before: the last of those wins.
            const auto winner = m_winner.find(key);
            if (winner == m_winner.end())
                m_winner.insert(key, m_lines.size());
            else if (!(m_sections[line.section] < m_sections[m_lines[*winner].section]))
                *winner = m_lines.size();
        }
        m_lines.push_back(line);
    }
}

bool IniText::markBeginsKey(const Line& first) const {
    return m_bodyStart > 0 && first.kind == Line::Kind::Key &&
           std::all_of(m_text.begin() + m_bodyStart, m_text.begin() + first.start, isBlank);
}

QString IniText::keyOf(const Line& line, std::size_t index) const {
    // The library reads the lines before the first header from the text's very start: a key on
    // the first line then begins with the mark and the blanks after it.
    const qsizetype from = index == 0 && markBeginsKey(line) ? 0 : line.start;
    return m_sections[line.section] +
           unescapedKey(QByteArrayView(m_text).sliced(from, line.equals - from).trimmed());
}

QString IniText::decodedValue(const Line& line, bool* list) const {
    const QByteArrayView text =
        QByteArrayView(m_text).sliced(line.equals + 1, line.start + line.length - line.equals - 1);
    QString value;
    value.reserve(text.size());
    const bool comma = unescapedValue(text, true, value, nullptr);
    if (list)
        *list = comma;
    return typedText(value);
}

std::optional<QString> IniText::value(const QString& fullKey) const {
    const auto winner = m_winner.constFind(fullKey);
    if (winner == m_winner.constEnd())
        return std::nullopt;
    return decodedValue(m_lines[*winner]);
}

std::optional<QString> IniText::value(QStringView section, QStringView key) const {
    return value(section.toString() + u'/' + key.toString());
}

QStringList IniText::keys() const {
    return m_winner.keys();
}

bool IniText::isList(const QString& fullKey) const {
    const auto winner = m_winner.constFind(fullKey);
    bool list = false;
    if (winner != m_winner.constEnd())
        decodedValue(m_lines[*winner], &list);
    return list;
}

std::vector<QByteArray> IniText::unreadableLines() const {
    std::vector<QByteArray> lines;
    for (const std::size_t i : m_unreadable)
        lines.push_back(m_text.sliced(m_lines[i].start, m_lines[i].length));
    return lines;
}

QByteArray IniText::lineBreak() const {
    const qsizetype at = std::find_if(m_text.begin(), m_text.end(), isLineEnd) - m_text.begin();
    if (at == m_text.size() || m_text[at] == '\n')
        return "\n";
    return at + 1 < m_text.size() && m_text[at + 1] == '\n' ? "\r\n" : "\r";
}

QByteArray IniText::encodedValue(const QString& value) {
    QByteArray out;
    bool quote = false;
    bool escapeHexDigit = false; // after an escaped code, which a following digit would extend
    if (value.startsWith(u'@'))
        out += '@';
    const auto escapeCode = [&](char16_t code) {
        out += "\\x" + QByteArray::number(code, 16);
        escapeHexDigit = true;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == ';' || c == ',' || c == '=')
            quote = true;
        if (escapeHexDigit && c < 0x80 && hexDigit(char(c)) >= 0) {
            escapeCode(c);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                escapeCode(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < value.size() &&
                       value[i + 1].isLowSurrogate()) {
                out += QStringView(value).sliced(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(c) || c == 0xFEFF) {
                // No UTF-8 for half a pair; and the reader drops a byte-order mark that begins
                // its text, which may come after an escape.
                escapeCode(c);
            } else {
                out += QStringView(value).sliced(i, 1).toUtf8();
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' '))
        return '"' + out + '"';
    return out;
}

QByteArray IniText::withValues(const QString& section,
                               const std::vector<std::pair<QString, QString>>& values) const {
    const QByteArray eol = lineBreak();
    const QString prefix = section + u'/';
    struct Edit {
        qsizetype from;
        qsizetype to;
        QByteArray bytes;
    };
    std::vector<Edit> edits;
    std::vector<bool> present(values.size(), false);
    for (const Line& line : m_lines) {
        // Only a line whose section begins the key's name can hold the key.
        if (line.kind != Line::Kind::Key || !prefix.startsWith(m_sections[line.section]))
            continue;
        const QString key = keyOf(line, std::size_t(&line - m_lines.data()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (key != prefix + values[i].first)
                continue;
            present[i] = true;
            // The blanks round the old value stay, as does anything after it on its line.
            qsizetype from = line.equals + 1;
            qsizetype to = line.start + line.length;
            while (from < to && isBlank(m_text[from]))
                ++from;
            while (to > from && isBlank(m_text[to - 1]))
                --to;
            edits.push_back({from, to, encodedValue(values[i].second)});
        }
    }

    QByteArray added;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!present[i])
            added += values[i].first.toUtf8() + '=' + encodedValue(values[i].second) + eol;
    if (!added.isEmpty()) {
        const QByteArray header = '[' + section.toUtf8() + ']' + eol;
        const auto chunk = std::find_if(m_chunks.begin(), m_chunks.end(), [&](const Chunk& c) {
            return m_sections[c.section] == prefix;
        });
        qsizetype at = m_text.size();
        QByteArray insert = added;
        if (chunk != m_chunks.end()) {
            // After the section's last line, or after its header when it has none.
            qsizetype last = chunk->end;
            while (last > chunk->start && isSpace(m_text[last - 1]))
                --last;
            at = last;
            while (at < m_text.size() && !isLineEnd(m_text[at]))
                ++at;
            if (at < m_text.size())
                at += m_text.mid(at, 2) == "\r\n" ? 2 : 1;
            else if (at > m_bodyStart)
                insert.prepend(eol);
        } else {
            insert.prepend(header);
            if (at > m_bodyStart)
                insert.prepend(isLineEnd(m_text.back()) ? eol : eol + eol);
        }
        // The new lines must begin a line of their own, whatever came before them (an open
        // quote or a trailing backslash would take them in); else they go first, in a section
        // of their own closed by a header back to the top.
        const QByteArray probe = m_text.left(at) + insert;
        const auto before = std::upper_bound(
            m_lines.begin(), m_lines.end(), at,
            [](qsizetype position, const Line& line) { return position <= line.start; });
        qsizetype pos = before == m_lines.begin() ? m_bodyStart : std::prev(before)->start;
        const qsizetype target =
            at + (insert.size() - added.size() - (chunk != m_chunks.end() ? 0 : header.size()));
        bool own = false;
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype equals = -1;
        while (scanLine(probe, pos, start, length, equals)) {
            if (start >= target || start + length > target) {
                own = start == target;
                break;
            }
        }
        if (!own) {
            // Before the mark when the first key begins with it, so that it still does.
            at = !m_lines.empty() && markBeginsKey(m_lines.front()) ? 0 : m_bodyStart;
            insert = header + added + "[General]" + eol;
        }
        edits.push_back({at, at, insert});
    }

    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from < b.from; });
    QByteArray out;
    out.reserve(m_text.size() + 256);
    qsizetype done = 0;
    for (const Edit& edit : edits) {
        out += QByteArrayView(m_text).sliced(done, edit.from - done);
        out += edit.bytes;
        done = edit.to;
    }
    out += QByteArrayView(m_text).sliced(done);
    return out;
}
