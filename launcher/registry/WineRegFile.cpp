#include "registry/WineRegFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <cstring>
#include <string_view>

namespace reg {

namespace {

const QByteArray kSignature = "WINE REGISTRY Version 2";

// The letter of each control code's one-letter escape, by code; '.' where it has none.
constexpr std::string_view kControlEscapes = ".......abtnvfr.............e....";

constexpr quint64 kHashBasis = 14695981039346656037ULL;
constexpr quint64 kHashPrime = 1099511628211ULL;

qsizetype lineEnd(const QByteArray& bytes, qsizetype from) {
    const qsizetype nl = bytes.indexOf('\n', from);
    return nl < 0 ? bytes.size() : nl + 1;
}

// The end of a line's text: before its "\n" and a "\r" before that, as Wine reads lines.
qsizetype textEnd(const QByteArray& bytes, qsizetype begin, qsizetype end) {
    if (end > begin && bytes[end - 1] == '\n') {
        --end;
        if (end > begin && bytes[end - 1] == '\r')
            --end;
    }
    return end;
}

// The line break that ends the text before end: "\r\n", "\n", or none at the end of the file.
QByteArray breakBefore(const QByteArray& bytes, qsizetype begin, qsizetype end) {
    return bytes.sliced(textEnd(bytes, begin, end), end - textEnd(bytes, begin, end));
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

qsizetype skipSpaces(QByteArrayView text, qsizetype from, qsizetype to) {
    while (from < to && isSpace(text[from]))
        ++from;
    return from;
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

// A number as the C library's strtoul reads it in base 16: blanks, a sign, "0x", digits;
// too large a number is the largest. end is set past what was read (to from when nothing).
quint64 readNumber(QByteArrayView text, qsizetype from, qsizetype& end) {
    qsizetype i = skipSpaces(text, from, text.size());
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        isHexDigit(text[i + 2]))
        i += 2;
    if (i >= text.size() || !isHexDigit(text[i])) {
        end = from;
        return 0;
    }
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && isHexDigit(text[i]); ++i) {
        overflow = overflow || value > (~quint64(0) >> 4);
        value = value << 4 | static_cast<quint64>(hexValue(text[i]));
    }
    end = i;
    if (overflow)
        return ~quint64(0);
    return negative ? ~value + 1 : value;
}

// Index just past the closing delimiter of an escaped string that starts at from, or -1.
qsizetype pastEscaped(QByteArrayView text, qsizetype from, char close) {
    for (qsizetype i = from; i < text.size();) {
        if (text[i] == close)
            return i + 1;
        i += text[i] == '\\' ? 2 : 1;
    }
    return -1;
}

enum class HexEnd { Done, Continued, Broken };

// Hex bytes "xx,xx, ..." as Wine's loader reads them; a backslash after them continues the
// value on the next line.
HexEnd hexRun(QByteArrayView text, QByteArray* out) {
    qsizetype i = 0;
    while (i < text.size() && isHexDigit(text[i])) {
        qsizetype end = i;
        const quint64 byte = readNumber(text, i, end);
        if (byte > 0xff)
            return HexEnd::Broken;
        if (out)
            out->append(static_cast<char>(byte));
        i = skipSpaces(text, end, text.size());
        if (i < text.size() && text[i] == ',')
            ++i;
        i = skipSpaces(text, i, text.size());
    }
    if (i == text.size())
        return HexEnd::Done;
    return text[i] == '\\' ? HexEnd::Continued : HexEnd::Broken;
}

// The kind of a value's data from its tag, how Wine parses it ('s' string, 'd' number, 'h' hex
// bytes), and the tag's length; none for a tag Wine does not know.
struct DataType {
    std::uint32_t kind;
    char parse;
    qsizetype length;
};

std::optional<DataType> dataType(QByteArrayView data) {
    static const struct {
        std::string_view tag;
        DataType type;
    } kTags[] = {
        {"\"", {1, 's', 1}},        {"str:\"", {1, 's', 5}}, {"str(2):\"", {2, 's', 8}},
        {"str(7):\"", {7, 's', 8}}, {"hex:", {3, 'h', 4}},   {"dword:", {4, 'd', 6}},
    };
    for (const auto& t : kTags) {
        if (data.startsWith(QByteArrayView(t.tag.data(), static_cast<qsizetype>(t.tag.size()))))
            return t.type;
    }
    if (!data.startsWith("hex("))
        return std::nullopt;
    qsizetype end = 4;
    const quint64 kind = readNumber(data, 4, end);
    if (!data.sliced(end).startsWith("):"))
        return std::nullopt;
    return DataType{static_cast<std::uint32_t>(kind), 'h', end + 2};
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

// A key path as Wine takes it, piece by piece, in folded letters: repeated and trailing
// separators name nothing more, and a leading one makes it no key at all.
std::optional<QString> canonical(const QString& path) {
    if (path.startsWith(u'\\'))
        return std::nullopt;
    QString joined;
    joined.reserve(path.size());
    for (qsizetype i = 0; i < path.size();) {
        if (path[i] == u'\\') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < path.size() && path[j] != u'\\')
            ++j;
        if (!joined.isEmpty())
            joined += u'\\';
        joined += QStringView(path).sliced(i, j - i);
        i = j;
    }
    return fold(joined);
}

quint64 hashStep(quint64 hash, QChar c) {
    return (hash ^ c.unicode()) * kHashPrime;
}

quint64 hashOf(QStringView path) {
    quint64 hash = kHashBasis;
    for (const QChar c : path)
        hash = hashStep(hash, c);
    return hash ? hash : 1; // 0 marks a line that is no key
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

namespace {

// Where the data of a value line (its text from the '"' or '@') begins, past the name, the
// '=' and the blanks about it; -1 when Wine cannot read the name. Sets the name when asked.
qsizetype dataStartOf(QByteArrayView line, QString* name) {
    qsizetype i = 1;
    if (line[0] == '"') {
        if (name) {
            int pos = 1;
            *name = WineRegFile::unescape(line, pos, '"');
            i = pos;
        } else {
            i = pastEscaped(line, 1, '"');
        }
        if (i < 0)
            return -1;
    } else if (name) {
        name->clear();
    }
    i = skipSpaces(line, i, line.size());
    if (i >= line.size() || line[i] != '=')
        return -1;
    return skipSpaces(line, i + 1, line.size());
}

} // namespace

bool WineRegFile::parse(QByteArray bytes) {
    if (QByteArrayView(bytes).first(textEnd(bytes, 0, lineEnd(bytes, 0))) != kSignature)
        return false;
    m_bytes = std::move(bytes);
    index();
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
    m_keys.clear();
    m_win64 = false;
    const QByteArrayView all(m_bytes);
    Hashes hashes, last;
    for (qsizetype p = lineEnd(m_bytes, 0); p < m_bytes.size();) {
        qsizetype end = lineEnd(m_bytes, p);
        const qsizetype text = textEnd(m_bytes, p, end);
        const qsizetype q = skipSpaces(all, p, text);
        const char first = q < text ? m_bytes[q] : '\0';
        if (first == '[') {
            if (!m_sections.isEmpty())
                m_sections.last().end = p;
            m_sections.append(Section{p, end, m_bytes.size(), 0});
            if (keyHashes(all.sliced(q + 1, text - q - 1), hashes)) {
                noteKey(static_cast<int>(m_sections.size() - 1), hashes, last);
                last = hashes;
            }
        } else if ((first == '"' || first == '@') && !m_sections.isEmpty() &&
                   m_sections.last().hash) {
            // The lines that a hex value goes on over are its own, whatever they look like.
            const qsizetype data = dataStartOf(all.sliced(q, text - q), nullptr);
            if (data >= 0)
                end = valueLineEnd(p, q + data);
        } else if (first == '#' && m_sections.isEmpty()) {
            if (all.sliced(q, text - q) == "#arch=win64")
                m_win64 = true;
        }
        p = end;
    }
}

bool WineRegFile::keyHashes(QByteArrayView header, Hashes& hashes) {
    // Most headers are plain ASCII whose only escapes are the separators: hashed straight from
    // the bytes. Any other goes the long way, through its text.
    hashes.clear();
    quint64 hash = kHashBasis;
    bool inPiece = false, separated = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        char c = header[i];
        if (c == ']') {
            if (inPiece || hashes.empty())
                hashes.push_back(hash ? hash : 1);
            return true;
        }
        if (static_cast<unsigned char>(c) >= 0x80 ||
            (c == '\\' && header.sliced(i).size() > 1 && header[i + 1] != '\\'))
            break;
        if (c == '\\') {
            if (i + 1 >= header.size())
                break;
            ++i;
            if (!inPiece && hashes.empty())
                return false; // a leading separator
            if (inPiece)
                hashes.push_back(hash ? hash : 1);
            inPiece = false;
            separated = true;
            continue;
        }
        if (!inPiece && separated)
            hash = hashStep(hash, u'\\');
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        hash = hashStep(hash, QChar(static_cast<char16_t>(static_cast<unsigned char>(c))));
        inPiece = true;
    }
    int pos = 0;
    const QString path = unescape(header, pos, ']');
    const auto key = pos < 0 ? std::nullopt : canonical(path);
    if (!key)
        return false;
    hashes = prefixHashes(*key);
    return true;
}

WineRegFile::Hashes WineRegFile::prefixHashes(const QString& canonicalPath) {
    Hashes hashes;
    quint64 hash = kHashBasis;
    for (qsizetype i = 0; i <= canonicalPath.size(); ++i) {
        if (i == canonicalPath.size() || canonicalPath[i] == u'\\')
            hashes.push_back(hash ? hash : 1);
        if (i < canonicalPath.size())
            hash = hashStep(hash, canonicalPath[i]);
    }
    return hashes;
}

void WineRegFile::noteKey(int section, const Hashes& hashes, const Hashes& before) {
    // Each path above the key, and the key itself, leads to the first section at or below it;
    // the paths that the key before shares are there already.
    for (std::size_t d = 0; d < hashes.size(); ++d) {
        if (d < before.size() && before[d] == hashes[d])
            continue;
        if (!m_keys.contains(hashes[d]))
            m_keys.insert(hashes[d], section);
    }
    m_sections[section].hash = hashes.back();
}

QString WineRegFile::sectionPath(const Section& section) const {
    const qsizetype text = textEnd(m_bytes, section.header, section.headerEnd);
    const qsizetype q = skipSpaces(m_bytes, section.header, text) + 1;
    int pos = 0;
    return unescape(QByteArrayView(m_bytes).sliced(q, text - q), pos, ']');
}

QList<int> WineRegFile::sectionsOf(const QString& canonicalPath) const {
    QList<int> found;
    const quint64 hash = hashOf(canonicalPath);
    const auto first = m_keys.constFind(hash);
    if (first == m_keys.cend())
        return found;
    for (int i = *first; i < m_sections.size(); ++i) {
        if (m_sections[i].hash == hash && canonical(sectionPath(m_sections[i])) == canonicalPath)
            found.append(i);
    }
    return found;
}

bool WineRegFile::hasKey(const QString& path) const {
    const auto key = canonical(path);
    if (!key)
        return false;
    const auto first = m_keys.constFind(hashOf(*key));
    if (first == m_keys.cend())
        return false;
    const QString below = *key + u'\\';
    const auto atOrBelow = [&](const Section& s) {
        const auto p = s.hash ? canonical(sectionPath(s)) : std::nullopt;
        return p && (*p == *key || p->startsWith(below));
    };
    if (atOrBelow(m_sections[*first]))
        return true;
    // Another path with the same hash came first: look at every key after it.
    for (int i = *first + 1; i < m_sections.size(); ++i) {
        if (atOrBelow(m_sections[i]))
            return true;
    }
    return false;
}

WineRegFile::Value WineRegFile::readData(qsizetype dataBegin, qsizetype& end, bool wantData,
                                         bool* open) const {
    const QByteArrayView all(m_bytes);
    const qsizetype text = textEnd(m_bytes, dataBegin, end);
    const QByteArrayView data = all.sliced(dataBegin, text - dataBegin);
    const auto type = dataType(data);
    if (!type)
        return {};
    const QByteArrayView rest = data.sliced(type->length);
    if (type->parse == 's') {
        if (!wantData)
            return {type->kind, {}};
        int pos = 0;
        const QString string = unescape(rest, pos, '"');
        if (pos < 0)
            return {};
        return {type->kind, utf16WithZero(string)};
    }
    if (type->parse == 'd') {
        qsizetype stop = 0;
        const auto number = static_cast<quint32>(readNumber(rest, 0, stop));
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(number >> (8 * i));
        return {type->kind, bytes};
    }
    QByteArray bytes;
    QByteArrayView line = rest;
    for (;;) {
        const HexEnd how = hexRun(line, wantData ? &bytes : nullptr);
        if (how == HexEnd::Done)
            return {type->kind, bytes};
        if (how == HexEnd::Broken)
            return {};
        if (end >= m_bytes.size()) {
            if (open)
                *open = true;
            return {};
        }
        // Goes on over the next line, whatever it holds.
        const qsizetype next = end;
        end = lineEnd(m_bytes, next);
        const qsizetype nextText = textEnd(m_bytes, next, end);
        const qsizetype from = skipSpaces(all, next, nextText);
        line = all.sliced(from, nextText - from);
    }
}

qsizetype WineRegFile::valueLineEnd(qsizetype lineBegin, qsizetype dataBegin, bool* open) const {
    qsizetype end = lineEnd(m_bytes, lineBegin);
    readData(dataBegin, end, false, open);
    return end;
}

QList<WineRegFile::ValueLine> WineRegFile::valueLines(const Section& section) const {
    QList<ValueLine> lines;
    if (!section.hash)
        return lines;
    const QByteArrayView all(m_bytes);
    for (qsizetype p = section.headerEnd; p < section.end;) {
        qsizetype end = lineEnd(m_bytes, p);
        const qsizetype text = textEnd(m_bytes, p, end);
        const qsizetype q = skipSpaces(all, p, text);
        if (q < text && (m_bytes[q] == '"' || m_bytes[q] == '@')) {
            ValueLine line;
            const qsizetype data = dataStartOf(all.sliced(q, text - q), &line.name);
            if (data >= 0) {
                line.begin = p;
                line.dataBegin = q + data;
                end = valueLineEnd(p, line.dataBegin);
                line.end = end;
                lines.append(line);
            }
        }
        p = end;
    }
    return lines;
}

std::optional<WineRegFile::Value> WineRegFile::value(const QString& path,
                                                     const QString& name) const {
    const auto key = canonical(path);
    if (!key)
        return std::nullopt;
    const QString folded = fold(name);
    std::optional<ValueLine> last;
    for (const int s : sectionsOf(*key)) {
        for (const ValueLine& line : valueLines(m_sections[s])) {
            if (fold(line.name) == folded)
                last = line;
        }
    }
    if (!last)
        return std::nullopt;
    qsizetype end = lineEnd(m_bytes, last->dataBegin);
    return readData(last->dataBegin, end, true);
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
    return line;
}

QByteArray WineRegFile::lineBreak(qsizetype lineBegin) const {
    // The break of the given line, else the file's first, so that new lines match the file.
    for (const qsizetype p : {lineBegin, qsizetype(0)}) {
        const QByteArray found = breakBefore(m_bytes, p, lineEnd(m_bytes, p));
        if (!found.isEmpty())
            return found;
    }
    return "\n";
}

QString WineRegFile::spelled(const QString& path) const {
    // New keys take the spelling of the keys above them that the file already has.
    QStringList pieces = path.split(u'\\', Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const QString prefix = fold(pieces.mid(0, k + 1).join(u'\\'));
        const auto found = m_keys.constFind(hashOf(prefix));
        if (found == m_keys.cend())
            break;
        const QStringList known = sectionPath(m_sections[*found]).split(u'\\', Qt::SkipEmptyParts);
        if (known.size() > k && fold(known.mid(0, k + 1).join(u'\\')) == prefix)
            pieces[k] = known[k];
    }
    return pieces.join(u'\\');
}

void WineRegFile::splice(int section, qsizetype at, qsizetype length, QByteArrayView bytes) {
    // By hand rather than QByteArray::replace, which makes a grown copy beside the old bytes:
    // resize grows them where they are, so a large file is never held twice.
    const qsizetype delta = bytes.size() - length;
    const qsizetype tail = m_bytes.size() - (at + length);
    if (delta > 0)
        m_bytes.resize(m_bytes.size() + delta);
    char* data = m_bytes.data();
    std::memmove(data + at + bytes.size(), data + at + length, static_cast<std::size_t>(tail));
    std::memcpy(data + at, bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (delta < 0)
        m_bytes.resize(m_bytes.size() + delta);
    if (!delta)
        return;
    m_sections[section].end += delta;
    for (qsizetype i = section + 1; i < m_sections.size(); ++i) {
        Section& s = m_sections[i];
        s.header += delta;
        s.headerEnd += delta;
        s.end += delta;
    }
}

void WineRegFile::stamp(int section, quint64 fileTime) {
    // The key's "#time=" line takes the new time; the header line is left whole.
    const Section s = m_sections[section];
    const QByteArrayView all(m_bytes);
    for (qsizetype p = s.headerEnd; p < s.end;) {
        qsizetype end = lineEnd(m_bytes, p);
        const qsizetype text = textEnd(m_bytes, p, end);
        const qsizetype q = skipSpaces(all, p, text);
        const QByteArrayView line = all.sliced(q, text - q);
        if (line.startsWith("#time=")) {
            qsizetype digits = 6;
            while (digits < line.size() && isHexDigit(line[digits]))
                ++digits;
            splice(section, q + 6, digits - 6, QByteArray::number(fileTime, 16));
            return;
        }
        if (line.startsWith("\"") || line.startsWith("@")) {
            const qsizetype data = dataStartOf(line, nullptr);
            if (data >= 0)
                end = valueLineEnd(p, q + data);
        }
        p = end;
    }
}

qsizetype WineRegFile::insertionPoint(int section, bool& open) const {
    // Past the key's last line that holds anything, so before the blank lines that end it.
    const Section& s = m_sections[section];
    const QByteArrayView all(m_bytes);
    qsizetype at = s.headerEnd;
    open = false;
    for (qsizetype p = s.headerEnd; p < s.end;) {
        qsizetype end = lineEnd(m_bytes, p);
        const qsizetype text = textEnd(m_bytes, p, end);
        const qsizetype q = skipSpaces(all, p, text);
        if (q < text) {
            open = false;
            if (m_bytes[q] == '"' || m_bytes[q] == '@') {
                const qsizetype data = dataStartOf(all.sliced(q, text - q), nullptr);
                if (data >= 0)
                    end = valueLineEnd(p, q + data, &open);
            }
            at = end;
        }
        p = end;
    }
    return at;
}

void WineRegFile::addKey(const QString& path, qint64 unixSeconds, quint64 fileTime) {
    const auto key = canonical(path);
    if (!key || !sectionsOf(*key).isEmpty())
        return;
    const QByteArray eol = lineBreak(0);
    QByteArray text;
    if (!m_bytes.endsWith('\n'))
        text += eol;
    text += eol;
    const qsizetype header = m_bytes.size() + text.size();
    text += '[' + escape(spelled(path), '[', ']') + "] " + QByteArray::number(unixSeconds) + eol;
    const qsizetype headerEnd = m_bytes.size() + text.size();
    text += "#time=" + QByteArray::number(fileTime, 16) + eol;
    // The blank line before the new key stays with the key above it.
    if (!m_sections.isEmpty())
        m_sections.last().end = header;
    m_bytes += text;
    m_sections.append(Section{header, headerEnd, m_bytes.size(), 0});
    noteKey(static_cast<int>(m_sections.size() - 1), prefixHashes(*key), {});
}

void WineRegFile::setValue(const QString& path, const QString& name, const Value& value,
                           qint64 unixSeconds, quint64 fileTime) {
    const auto key = canonical(path);
    if (!key)
        return;
    QList<int> sections = sectionsOf(*key);
    if (sections.isEmpty()) {
        addKey(path, unixSeconds, fileTime);
        sections = sectionsOf(*key);
        if (sections.isEmpty())
            return;
    }
    const QString folded = fold(name);
    bool rewritten = false;
    // From the last line back, so that the places of the lines before stay as they were.
    for (auto s = sections.crbegin(); s != sections.crend(); ++s) {
        const QList<ValueLine> lines = valueLines(m_sections[*s]);
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (fold(line->name) != folded)
                continue;
            // The value keeps the spelling of its name, as the registry does, and its line end.
            splice(*s, line->begin, line->end - line->begin,
                   encode(line->name, value) + breakBefore(m_bytes, line->begin, line->end));
            rewritten = true;
        }
    }
    if (!rewritten) {
        const int s = sections.last();
        bool open = false;
        const qsizetype at = insertionPoint(s, open);
        const QByteArray eol = lineBreak(m_sections[s].header);
        QByteArray line = encode(name, value) + eol;
        // A hex value that goes on past the end of the file would take the new line in: a
        // blank line ends it first.
        if (open)
            line.prepend(eol);
        if (at > 0 && m_bytes[at - 1] != '\n')
            line.prepend(eol);
        splice(s, at, 0, line);
    }
    for (const int s : sections)
        stamp(s, fileTime);
}

} // namespace reg
