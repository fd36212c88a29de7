#include "registry/WineRegFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <string_view>

namespace reg {

namespace {

const QByteArray kSignature = "WINE REGISTRY Version 2";

// The letter of each control code's one-letter escape, by code; '.' where it has none.
constexpr std::string_view kControlEscapes = ".......abtnvfr.............e....";

qsizetype lineEnd(const QByteArray& bytes, qsizetype from) {
    const qsizetype nl = bytes.indexOf('\n', from);
    return nl < 0 ? bytes.size() : nl + 1;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

QByteArray utf16WithZero(const QString& text) {
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        data.append(static_cast<char>(c.unicode() & 0xFF));
        data.append(static_cast<char>(c.unicode() >> 8));
    }
    data.append('\0');
    data.append('\0');
    return data;
}

// The text of a string value that Wine writes in quotes: UTF-16 ending in one zero, no other.
std::optional<QString> quotable(const QByteArray& data) {
    if (data.size() < 2 || data.size() % 2)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                                    static_cast<unsigned char>(data[i + 1]) << 8);
        if (unit == 0)
            return i + 2 == data.size() ? std::optional<QString>(text) : std::nullopt;
        text.append(QChar(unit));
    }
    return std::nullopt;
}

// Parses "xx,xx,..." hex bytes; continued lines are already joined.
std::optional<QByteArray> hexBytes(const QByteArray& text) {
    QByteArray data;
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return data;
    for (const QByteArray& piece : trimmed.split(',')) {
        const QByteArray byte = piece.trimmed();
        if (byte.isEmpty() || byte.size() > 2 || !isHexDigit(byte[0]) ||
            (byte.size() == 2 && !isHexDigit(byte[1])))
            return std::nullopt;
        data.append(static_cast<char>(byte.toUInt(nullptr, 16)));
    }
    return data;
}

// The kind in "hex(N):" or "str(N):"; text starts just after the '('.
std::optional<std::uint32_t> kindIn(const QByteArray& text, qsizetype& pos) {
    const qsizetype close = text.indexOf("):", pos);
    if (close < 0)
        return std::nullopt;
    bool ok = false;
    const std::uint32_t kind = text.mid(pos, close - pos).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    pos = close + 2;
    return kind;
}

// Key and value names are matched without regard to case; most are plain ASCII.
QString fold(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c.unicode() >= 128)
            return text.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return folded;
}

} // namespace

QByteArray WineRegFile::escape(const QString& text, char open, char close) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        if (c > 127) {
            // A hex escape takes up to four digits, so pad it when a digit follows.
            const bool pad = next < 128 && isHexDigit(static_cast<char>(next));
            out += "\\x" + QByteArray::number(c, 16).rightJustified(pad ? 4 : 0, '0');
        } else if (c < 32) {
            if (kControlEscapes[c] != '.') {
                out += '\\';
                out += kControlEscapes[c];
            } else {
                const bool pad = next >= '0' && next <= '7';
                out += "\\" + QByteArray::number(c, 8).rightJustified(pad ? 3 : 0, '0');
            }
        } else {
            if (c == '\\' || c == open || c == close)
                out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

QString WineRegFile::unescape(QByteArrayView text, int& pos, char close) {
    QString out;
    qsizetype i = pos;
    while (i < text.size()) {
        // Plain bytes up to the next escape or the end, taken as UTF-8, in one piece.
        qsizetype j = i;
        while (j < text.size() && text[j] != close && text[j] != '\\')
            ++j;
        if (j > i)
            out += QString::fromUtf8(text.sliced(i, j - i));
        i = j;
        if (i >= text.size())
            break;
        if (text[i] == close) {
            pos = static_cast<int>(i + 1);
            return out;
        }
        if (++i >= text.size())
            break;
        const char e = text[i++];
        const std::size_t control = e == '.' ? std::string_view::npos : kControlEscapes.find(e);
        if (control != std::string_view::npos) {
            out += QChar(static_cast<char16_t>(control));
        } else if (e == 'x') {
            char16_t v = 0;
            int digits = 0;
            while (digits < 4 && i < text.size() && isHexDigit(text[i])) {
                v = static_cast<char16_t>(v * 16 + hexValue(text[i++]));
                ++digits;
            }
            out += digits ? QChar(v) : QChar(u'x');
        } else if (e >= '0' && e <= '7') {
            char16_t v = static_cast<char16_t>(e - '0');
            for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                 ++digits)
                v = static_cast<char16_t>(v * 8 + (text[i++] - '0'));
            out += QChar(v);
        } else {
            out += QString::fromUtf8(text.sliced(i - 1, 1));
        }
    }
    pos = -1;
    return out;
}

bool WineRegFile::parse(const QByteArray& bytes) {
    if (!bytes.startsWith(kSignature))
        return false;
    m_bytes = bytes;
    m_win64 = false;
    index();
    const qsizetype headerEnd = m_sections.isEmpty() ? m_bytes.size() : m_sections.first().header;
    for (qsizetype p = 0; p < headerEnd; p = lineEnd(m_bytes, p)) {
        if (m_bytes.mid(p, 11) == "#arch=win64")
            m_win64 = true;
    }
    return true;
}

bool WineRegFile::parseExport(const QByteArray& bytes) {
    QStringDecoder decode(QStringConverter::Utf16);
    const QString text = decode(bytes);
    if (decode.hasError() ||
        !text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00")))
        return false;
    QByteArray file = kSignature + '\n';
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.startsWith(u'[')) {
            if (line.startsWith(u'"') || line.startsWith(u'@') || line.startsWith(u' '))
                file += line.toUtf8() + '\n';
            continue;
        }
        // "[HKEY_LOCAL_MACHINE\Software\...]": the name runs to the last bracket, unescaped.
        const qsizetype close = line.lastIndexOf(u']');
        const QStringView name = line.mid(1, close - 1);
        const qsizetype afterRoot = name.indexOf(u'\\');
        if (close < 0 || afterRoot < 0)
            continue;
        file += "\n[" + escape(name.mid(afterRoot + 1).toString(), '[', ']') + "]\n";
    }
    return parse(file);
}

void WineRegFile::index() {
    m_sections.clear();
    for (qsizetype p = 0; p < m_bytes.size(); p = lineEnd(m_bytes, p)) {
        if (m_bytes[p] != '[')
            continue;
        const qsizetype end = lineEnd(m_bytes, p);
        const QByteArrayView line(m_bytes.constData() + p, end - p);
        int pos = 1;
        const QString path = unescape(line, pos, ']');
        if (pos < 0)
            continue; // not a key line; it stays part of the key above
        if (!m_sections.isEmpty())
            m_sections.last().end = p;
        m_sections.append(Section{path, fold(path), p, p + pos - 1, end, m_bytes.size()});
    }
}

int WineRegFile::findSection(const QString& path) const {
    const QString folded = fold(path);
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].folded == folded)
            return i;
    }
    return -1;
}

bool WineRegFile::hasKey(const QString& path) const {
    const QString below = fold(path) + u'\\';
    for (const Section& s : m_sections) {
        if (s.folded.size() + 1 == below.size() ? below.startsWith(s.folded)
                                                : s.folded.startsWith(below))
            return true;
    }
    return false;
}

QList<WineRegFile::ValueLine> WineRegFile::valueLines(const Section& section) const {
    QList<ValueLine> lines;
    qsizetype p = section.headerEnd;
    while (p < section.end) {
        qsizetype end = lineEnd(m_bytes, p);
        const char first = m_bytes[p];
        if (first != '"' && first != '@') {
            p = end;
            continue;
        }
        ValueLine line;
        line.begin = p;
        QByteArray text = m_bytes.mid(p, end - p).trimmed();
        int pos = 1;
        if (first == '"') {
            line.name = unescape(text, pos, '"');
            if (pos < 0) {
                p = end;
                continue;
            }
        }
        QByteArray data = text.mid(pos);
        // Long hex data goes on over lines that end in a backslash.
        while (data.endsWith('\\') && end < section.end) {
            data.chop(1);
            const qsizetype next = lineEnd(m_bytes, end);
            data += m_bytes.mid(end, next - end).trimmed();
            end = next;
        }
        line.end = end;
        if (data.startsWith('=')) {
            line.data = data.mid(1);
            lines.append(line);
        }
        p = end;
    }
    return lines;
}

std::optional<WineRegFile::Value> WineRegFile::value(const QString& path,
                                                     const QString& name) const {
    const int s = findSection(path);
    if (s < 0)
        return std::nullopt;
    const QString folded = fold(name);
    for (const ValueLine& line : valueLines(m_sections[s])) {
        if (fold(line.name) == folded)
            return decode(line.data);
    }
    return std::nullopt;
}

std::optional<WineRegFile::Value> WineRegFile::decode(const QByteArray& data) {
    qsizetype pos = 0;
    std::uint32_t kind = 1;
    if (data.startsWith("str(")) {
        pos = 4;
        const auto k = kindIn(data, pos);
        if (!k)
            return std::nullopt;
        kind = *k;
    }
    if (pos < data.size() && data[pos] == '"') {
        int at = static_cast<int>(pos + 1);
        const QString text = unescape(data, at, '"');
        if (at < 0)
            return std::nullopt;
        return Value{kind, utf16WithZero(text)};
    }
    if (data.startsWith("dword:")) {
        bool ok = false;
        const QByteArray digits = data.mid(6).trimmed();
        const quint32 v = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 8)
            return std::nullopt;
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(v >> (8 * i));
        return Value{4u, bytes};
    }
    if (data.startsWith("hex:") || data.startsWith("hex(")) {
        pos = 4;
        kind = 3;
        if (data[3] == '(') {
            const auto k = kindIn(data, pos);
            if (!k)
                return std::nullopt;
            kind = *k;
        }
        const auto bytes = hexBytes(data.mid(pos));
        if (!bytes)
            return std::nullopt;
        return Value{kind, *bytes};
    }
    return std::nullopt;
}

QByteArray WineRegFile::encode(const QString& name, const Value& value) {
    QByteArray line = name.isEmpty() ? QByteArray("@") : '"' + escape(name, '"', '"') + '"';
    line += '=';
    const auto text = (value.kind == 1 || value.kind == 2) ? quotable(value.data) : std::nullopt;
    if (text) {
        if (value.kind == 2)
            line += "str(2):";
        line += '"' + escape(*text, '"', '"') + '"';
    } else if (value.kind == 4u && value.data.size() == 4) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(value.data[i]);
        line += "dword:" + QByteArray::number(v, 16).rightJustified(8, '0');
    } else {
        line += value.kind == 3 ? QByteArray("hex:")
                                : "hex(" + QByteArray::number(value.kind, 16) + "):";
        QByteArrayList bytes;
        for (const char b : value.data)
            bytes.append(
                QByteArray::number(static_cast<unsigned char>(b), 16).rightJustified(2, '0'));
        line += bytes.join(',');
    }
    return line + '\n';
}

QString WineRegFile::spelled(const QString& path) const {
    // New keys take the spelling of the keys above them that the file already has.
    const QStringList pieces = path.split(u'\\');
    QStringList result;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        result.append(pieces[k]);
        const QString prefix = fold(result.join(u'\\'));
        for (const Section& s : m_sections) {
            if (s.folded == prefix || s.folded.startsWith(prefix + u'\\')) {
                result[k] = s.path.split(u'\\').value(k, pieces[k]);
                break;
            }
        }
    }
    return result.join(u'\\');
}

void WineRegFile::stamp(int section, qint64 unixSeconds, quint64 fileTime) {
    const Section s = m_sections[section];
    const qsizetype timeEnd = lineEnd(m_bytes, s.headerEnd);
    if (m_bytes.mid(s.headerEnd, 6) == "#time=") {
        const qsizetype keep = m_bytes[timeEnd - 1] == '\n' ? 1 : 0;
        m_bytes.replace(s.headerEnd, timeEnd - s.headerEnd - keep,
                        "#time=" + QByteArray::number(fileTime, 16));
    }
    const qsizetype keep = m_bytes[s.headerEnd - 1] == '\n' ? 1 : 0;
    m_bytes.replace(s.headerClose + 1, s.headerEnd - keep - (s.headerClose + 1),
                    " " + QByteArray::number(unixSeconds));
    index();
}

void WineRegFile::addKey(const QString& path, qint64 unixSeconds, quint64 fileTime) {
    if (findSection(path) >= 0)
        return;
    if (!m_bytes.endsWith('\n'))
        m_bytes += '\n';
    m_bytes += "\n[" + escape(spelled(path), '[', ']') + "] " + QByteArray::number(unixSeconds) +
               "\n#time=" + QByteArray::number(fileTime, 16) + "\n";
    index();
}

void WineRegFile::setValue(const QString& path, const QString& name, const Value& value,
                           qint64 unixSeconds, quint64 fileTime) {
    addKey(path, unixSeconds, fileTime);
    const int s = findSection(path);
    QByteArray line = encode(name, value);
    const QString folded = fold(name);
    bool replaced = false;
    for (const ValueLine& old : valueLines(m_sections[s])) {
        if (fold(old.name) == folded) {
            // The value keeps the spelling of its name, as the registry does.
            line = encode(old.name, value);
            m_bytes.replace(old.begin, old.end - old.begin, line);
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // After the key's last line, before the blank line that ends it.
        const Section& section = m_sections[s];
        qsizetype at = section.end;
        if (at > section.headerEnd && at < m_bytes.size() && m_bytes[at - 1] == '\n' &&
            m_bytes[at - 2] == '\n')
            --at;
        if (at > 0 && m_bytes[at - 1] != '\n')
            m_bytes.insert(at++, '\n');
        m_bytes.insert(at, line);
    }
    index();
    stamp(s, unixSeconds, fileTime);
}

} // namespace reg
