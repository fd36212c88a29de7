// A value's data as Wine's loader reads it and writes it, and Wine's escaping of strings.
#include "registry/wine/WineRegFile.h"
#include "registry/wine/WineRegFileFormat.h"

#include <string_view>

namespace reg {

using namespace wineformat;

namespace {

// The letter of each control code's one-letter escape, by code; '.' where it has none.
constexpr std::string_view kControlEscapes = ".......abtnvfr.............e....";

// Expects a hex digit: any other character falls through to the last line and gives a meaningless
// number.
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
    // The prefix is skipped only when a digit follows it. In "0xg" just the "0" is read, and end
    // points at the 'x'.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        isHexDigit(text[i + 2]))
        i += 2;
    if (i >= text.size() || !isHexDigit(text[i])) {
        // Blanks and sign are given back as well, so the caller sees that nothing was read.
        end = from;
        return 0;
    }
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && isHexDigit(text[i]); ++i) {
        // Tested before the shift, which would push the top digit out of a value above
        // 0x0fffffffffffffff. The remaining digits are still consumed, so end lies past the whole
        // number.
        overflow = overflow || value > (~quint64(0) >> 4);
        value = value << 4 | static_cast<quint64>(hexValue(text[i]));
    }
    end = i;
    if (overflow)
        return ~quint64(0);
    // A minus sign wraps around as in unsigned arithmetic: "-1" gives all bits set.
    return negative ? ~value + 1 : value;
}

// Index just past the closing delimiter of an escaped string that starts at from, or -1.
qsizetype pastEscaped(QByteArrayView text, qsizetype from, char close) {
    for (qsizetype i = from; i < text.size();) {
        if (text[i] == close)
            return i + 1;
        // A backslash takes the next character with it, so an escaped delimiter does not close the
        // string. If the backslash is the last byte, i steps over the end and the result is -1.
        i += text[i] == '\\' ? 2 : 1;
    }
    return -1;
}

// Done when the text ran out after whole bytes, Continued at a backslash, Broken at anything else
// or at a number above 0xff.
enum class HexEnd { Done, Continued, Broken };

// Hex bytes "xx,xx, ..." as Wine's loader reads them; a backslash after them continues the
// value on the next line.
HexEnd hexRun(QByteArrayView text, QByteArray* out) {
    qsizetype i = 0;
    // Each round starts on a hex digit, so readNumber moves on and the loop ends. The comma is
    // optional: "01 02" gives the same two bytes as "01,02". Empty text gives Done with no bytes.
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
    // The string tags include their opening quote, so the data left after the tag starts at the
    // first character, ready for unescape.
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
    // For "hex(7):" the number ends at index 5 and the tag is 7 long. "hex():" is accepted too, as
    // kind 0, because nothing read leaves end at 4, where "):" follows.
    const quint64 kind = readNumber(data, 4, end);
    if (!data.sliced(end).startsWith("):"))
        return std::nullopt;
    return DataType{static_cast<std::uint32_t>(kind), 'h', end + 2};
}

// Writes the low byte first whatever the machine's own order; "ab" gives six bytes, the zero
// included.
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
        // A zero anywhere but at the very end means the quoted form would lose what follows it, so
        // the answer is none and encode writes the value as hex.
        if (unit == 0)
            return i + 2 == data.size() ? std::optional<QString>(text) : std::nullopt;
        text.append(QChar(unit));
    }
    // No terminating zero: quoting would add one on the next read, so this goes to hex as well.
    return std::nullopt;
}

} // namespace

// The inverse of unescape, which takes as many digits as it can after an escape, up to a limit;
// the padding below keeps a following digit from being drawn in.
QByteArray WineRegFile::escape(const QString& text, char open, char close) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        if (c > 127) {
            // A hex escape takes up to four digits, so pad it when a digit follows.
            const bool pad = next < 128 && isHexDigit(static_cast<char>(next));
            // U+00E9 before an 'a' becomes "\x00e9", so that the 'a' stays text; before a 'z' the
            // short "\xe9" will do.
            out += "\\x" + QByteArray::number(c, 16).rightJustified(pad ? 4 : 0, '0');
        } else if (c < 32) {
            if (kControlEscapes[c] != '.') {
                out += '\\';
                out += kControlEscapes[c];
            } else {
                // Octal escapes take up to three digits: code 1 before a '2' is written "\001",
                // elsewhere "\1".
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

// pos comes in as the start of the string and goes out just past the closing delimiter, or as -1
// when the text ends first.
QString WineRegFile::unescape(QByteArrayView text, int& pos, char close) {
    QString out;
    qsizetype i = pos;
    while (i < text.size()) {
        // Plain bytes up to the next escape or the end, taken as UTF-8, in one piece.
        qsizetype j = i;
        // The run is decoded as a whole because one character may take several UTF-8 bytes.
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
        // The '.' is kept out of the search: it fills the table's empty places, so "\." would
        // otherwise be read as control code 0.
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
            // "\x" without digits stands for a plain 'x'.
            out += digits ? QChar(v) : QChar(u'x');
        } else if (e >= '0' && e <= '7') {
            // At most three octal digits, this one included: "\101" gives 65, the letter A.
            char16_t v = static_cast<char16_t>(e - '0');
            for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                 ++digits)
                v = static_cast<char16_t>(v * 8 + (text[i++] - '0'));
            out += QChar(v);
        } else {
            // Any other escaped character stands for itself, which undoes the escaped backslashes
            // and delimiters.
            out += QString::fromUtf8(text.sliced(i - 1, 1));
        }
    }
    // No delimiter was found. The text so far is still returned, so callers have to test pos
    // before using it.
    pos = -1;
    return out;
}

namespace wineformat {

// The line must start at its '"' or '@'. The result is an offset into the line, or -1 when the
// name does not close or no '=' follows: for "a"= dword:1 with its quotes it is 5.
qsizetype dataStartOf(QByteArrayView line, QString* name) {
    qsizetype i = 1;
    if (line[0] == '"') {
        if (name) {
            int pos = 1;
            *name = WineRegFile::unescape(line, pos, '"');
            i = pos;
        } else {
            // Finds the same position as unescape without building the name, which spares index
            // the work for each value in the file.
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

} // namespace wineformat

WineRegFile::Value WineRegFile::readData(qsizetype dataBegin, qsizetype& end, bool wantData,
                                         bool* open) const {
    const QByteArrayView all(m_bytes);
    const qsizetype text = textEnd(m_bytes, dataBegin, end);
    const QByteArrayView data = all.sliced(dataBegin, text - dataBegin);
    const auto type = dataType(data);
    // An unknown tag gives kind 0 and leaves end at the first line's end, so such a value takes up
    // one line.
    if (!type)
        return {};
    const QByteArrayView rest = data.sliced(type->length);
    if (type->parse == 's') {
        // A string does not continue on another line, so its extent is known already; whether it
        // closes is checked only when the data is wanted.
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
        // Cut to the low 32 bits; without digits the value is 0.
        const auto number = static_cast<quint32>(readNumber(rest, 0, stop));
        QByteArray bytes(4, '\0');
        // Low byte first: "dword:00000102" gives 02 01 00 00.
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
        // end is where the next line would start, so at the file's size there is nothing left to
        // go on over.
        if (end >= m_bytes.size()) {
            if (open)
                *open = true;
            return {};
        }
        // Goes on over the next line, whatever it holds.
        const qsizetype next = end;
        // end moves before the new line is examined. A line that breaks the value therefore still
        // belongs to it, and index and valueLines do not read it again as a header or value.
        end = lineEnd(m_bytes, next);
        const qsizetype nextText = textEnd(m_bytes, next, end);
        const qsizetype from = skipSpaces(all, next, nextText);
        line = all.sliced(from, nextText - from);
    }
}

// Uses readData for its effect on end alone; the value returned is dropped.
qsizetype WineRegFile::valueLineEnd(qsizetype lineBegin, qsizetype dataBegin, bool* open) const {
    qsizetype end = lineEnd(m_bytes, lineBegin);
    readData(dataBegin, end, false, open);
    return end;
}

// Builds one line without its line break. Each form chosen is one that readData turns back into
// the same kind and bytes.
QByteArray WineRegFile::encode(const QString& name, const Value& value) {
    // The key's default value has an empty name and is written as a bare '@'.
    QByteArray line = name.isEmpty() ? QByteArray("@") : '"' + escape(name, '"', '"') + '"';
    line += '=';
    // Other kinds, and strings that quotable turns down, fall to the hex forms: an unterminated
    // string of kind 1 becomes "hex(1):" and its bytes.
    const auto text = (value.kind == 1 || value.kind == 2) ? quotable(value.data) : std::nullopt;
    if (text) {
        if (value.kind == 2)
            line += "str(2):";
        line += '"' + escape(*text, '"', '"') + '"';
    } else if (value.kind == 4u && value.data.size() == 4) {
        // Puts together what readData takes apart, highest byte first: 02 01 00 00 gives
        // "00000102". A kind 4 value of another size is written as "hex(4):".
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
        // All bytes stay on one line, however many there are. Empty data leaves the bare tag,
        // which hexRun reads back as no bytes.
        line += bytes.join(',');
    }
    return line;
}

} // namespace reg
