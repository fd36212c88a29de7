#include "settings/IniText.h"

#include <QStringDecoder>

#include <cctype>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool hasControlCharacter(const QByteArray& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return true;
    return false;
}

// UTF-8 as it is: a zero-width no-break space at the start stays (the library's reader takes it
// for a byte-order mark and drops it).
QString utf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString decodedValue(const QByteArray& raw) {
    if (raw.size() < 2 || !raw.startsWith('"') || !raw.endsWith('"'))
        return utf8(raw);
    QByteArray inner;
    const QByteArray quoted = raw.mid(1, raw.size() - 2);
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const char next = i + 1 < quoted.size() ? quoted[i + 1] : '\0';
        if (quoted[i] != '\\' || next == '\0') {
            inner += quoted[i];
        } else if (next == '\\' || next == '"') {
            inner += next;
            ++i;
        } else if (next == 'n' || next == 'r' || next == 't') {
            inner += next == 'n' ? '\n' : next == 'r' ? '\r' : '\t';
            ++i;
        } else if (next == 'x' && i + 3 < quoted.size() && std::isxdigit(uchar(quoted[i + 2])) &&
                   std::isxdigit(uchar(quoted[i + 3]))) {
            inner += char(quoted.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            inner += quoted[i];
        }
    }
    return utf8(inner);
}

} // namespace

IniText::IniText(const QByteArray& text) {
    QByteArray rest = text;
    if (rest.startsWith(kByteOrderMark)) {
        m_bom = kByteOrderMark;
        rest.remove(0, kByteOrderMark.size());
    }
    bool inSection = false;
    QString section;
    qsizetype start = 0;
    while (start < rest.size()) {
        qsizetype end = rest.indexOf('\n', start);
        end = end < 0 ? rest.size() : end + 1;
        Line line;
        line.raw = rest.mid(start, end - start);
        start = end;
        const QByteArray content = line.raw.trimmed();
        if (content.isEmpty() || content.startsWith(';') || content.startsWith('#')) {
            line.kind = Line::Kind::Other;
        } else if (hasControlCharacter(content)) {
            line.kind = Line::Kind::Bad;
        } else if (content.startsWith('[')) {
            inSection = content.endsWith(']');
            line.kind = inSection ? Line::Kind::Section : Line::Kind::Bad;
            // Keys under a header that cannot be read belong to no section.
            section = inSection ? QString::fromUtf8(content.mid(1, content.size() - 2).trimmed())
                                : QString();
        } else if (const qsizetype equals = content.indexOf('='); equals > 0) {
            line.kind = Line::Kind::Key;
            line.key = utf8(content.left(equals).trimmed());
            line.value = decodedValue(content.mid(equals + 1).trimmed());
        } else {
            line.kind = Line::Kind::Bad;
        }
        line.inSection = inSection;
        line.section = section;
        m_malformed = m_malformed || line.kind == Line::Kind::Bad;
        m_lines.push_back(std::move(line));
    }
}

std::optional<QString> IniText::value(QStringView section, QStringView key) const {
    for (const Line& line : m_lines)
        if (line.kind == Line::Kind::Key && line.inSection && line.section == section &&
            line.key == key)
            return line.value;
    return std::nullopt;
}

QByteArray IniText::encodedValue(const QString& value) {
    const QByteArray bytes = value.toUtf8();
    const bool plain = bytes == bytes.trimmed() && !bytes.startsWith('@') && !bytes.contains('"') &&
                       !bytes.contains('\\') && !bytes.contains(',') && !bytes.contains(';') &&
                       !bytes.contains('=') && !hasControlCharacter(bytes);
    if (plain)
        return bytes;
    // Line breaks and other control characters are written as escapes, so the value keeps to
    // its one line.
    QByteArray quoted("\"");
    for (const char c : bytes) {
        if (c == '"' || c == '\\')
            quoted += QByteArray(1, '\\') + c;
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\t')
            quoted += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            quoted += "\\x" +
                      QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            quoted += c;
    }
    return quoted + '"';
}

QByteArray IniText::withValues(const QString& section,
                               const std::vector<std::pair<QString, QString>>& values) const {
    const QByteArray lineBreak =
        !m_lines.empty() && m_lines.front().raw.endsWith("\r\n") ? "\r\n" : "\n";
    const auto keyLine = [&](const QString& key, const QString& value) {
        return key.toUtf8() + '=' + encodedValue(value) + lineBreak;
    };
    const auto valueOf = [&](const QString& key) -> const QString* {
        for (const auto& [k, v] : values)
            if (k == key)
                return &v;
        return nullptr;
    };
    std::vector<bool> present(values.size(), false);
    for (const Line& line : m_lines)
        if (line.kind == Line::Kind::Key && line.inSection && line.section == section)
            for (std::size_t i = 0; i < values.size(); ++i)
                present[i] = present[i] || values[i].first == line.key;
    const auto missingKeys = [&] {
        QByteArray added;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!present[i])
                added += keyLine(values[i].first, values[i].second);
        return added;
    };

    // The missing keys go after the last key line of the first such section, or after its
    // header when it has none.
    qsizetype insertAfter = -1;
    bool seenSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Kind::Section) {
            if (seenSection && insertAfter >= 0)
                break;
            if (line.section == section) {
                seenSection = true;
                insertAfter = qsizetype(i);
            }
        } else if (seenSection && line.kind == Line::Kind::Key && line.inSection &&
                   line.section == section) {
            insertAfter = qsizetype(i);
        }
    }

    QByteArray out = m_bom;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Kind::Bad)
            continue; // kept in the copy of the malformed store
        const QString* newValue = nullptr;
        if (line.kind == Line::Kind::Key && line.inSection && line.section == section)
            newValue = valueOf(line.key);
        if (newValue) {
            const QByteArray ending = line.raw.endsWith("\r\n") ? "\r\n"
                                      : line.raw.endsWith('\n') ? "\n"
                                                                : "";
            out += line.key.toUtf8() + '=' + encodedValue(*newValue) + ending;
        } else {
            out += line.raw;
        }
        if (qsizetype(i) == insertAfter) {
            if (!out.endsWith('\n'))
                out += lineBreak;
            out += missingKeys();
        }
    }
    if (insertAfter < 0) {
        if (!out.isEmpty() && out != m_bom) {
            if (!out.endsWith('\n'))
                out += lineBreak;
            out += lineBreak;
        }
        out += '[' + section.toUtf8() + ']' + lineBreak + missingKeys();
    }
    // A line that began with the mark's bytes, now first because the lines before it were
    // unreadable, keeps them: a mark before it is what the next read takes off.
    if (m_bom.isEmpty() && out.startsWith(kByteOrderMark))
        out.prepend(kByteOrderMark);
    return out;
}
