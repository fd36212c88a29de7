// Edits of a Wine registry file in place: new keys, rewritten and added values, and the keys'
// modification stamps; every other byte stays as it was.
#include "registry/wine/WineRegFile.h"
#include "registry/wine/WineRegFileFormat.h"

#include <QStringList>

#include <cstring>

namespace reg {

using namespace wineformat;

namespace {

// The line break that ends the text before end: "\r\n", "\n", or none at the end of the file.
QByteArray breakBefore(const QByteArray& bytes, qsizetype begin, qsizetype end) {
    return bytes.sliced(textEnd(bytes, begin, end), end - textEnd(bytes, begin, end));
}

} // namespace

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
