// Reading a Wine registry file: its keys indexed by the hashes of their paths, and the values
// that Wine's loader ends up with.
#include "registry/wine/WineRegFile.h"
#include "registry/wine/WineRegFileFormat.h"

#include <QStringDecoder>

namespace reg {

using namespace wineformat;

namespace {

const QByteArray kSignature = "WINE REGISTRY Version 2";

} // namespace

// The first line is tested before m_bytes is replaced, so refused bytes leave the earlier file and
// its index as they were. Sections hold offsets into m_bytes, which is why the index is built anew
// with each successful parse.
bool WineRegFile::parse(QByteArray bytes) {
    if (QByteArrayView(bytes).first(textEnd(bytes, 0, lineEnd(bytes, 0))) != kSignature)
        return false;
    m_bytes = std::move(bytes);
    index();
    return true;
}

// Rewrites the export as the text of a registry file and hands it to parse, so one index and one
// set of lookups serve both sources.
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
            // Keeps value lines and the indented lines that carry on a hex value. Empty lines and
            // the export's title are dropped.
            if (line.startsWith(u'"') || line.startsWith(u'@') || line.startsWith(u' '))
                file += line.toUtf8() + '\n';
            continue;
        }
        // "[HKEY_LOCAL_MACHINE\Software\...]": the name runs to the last bracket, unescaped.
        const qsizetype close = line.lastIndexOf(u']');
        const QStringView name = line.mid(1, close - 1);
        // The root's name goes up to the first backslash; a line that names the root alone has
        // none and gives no section.
        const qsizetype afterRoot = name.indexOf(u'\\');
        if (close < 0 || afterRoot < 0)
            continue;
        // "[HKEY_LOCAL_MACHINE\Software\Wine]" becomes "[Software\\Wine]": the separators must be
        // doubled, because keyHashes and unescape take a single backslash for the start of an
        // escape.
        file += "\n[" + escape(name.mid(afterRoot + 1).toString(), '[', ']') + "]\n";
    }
    return parse(file);
}

// Goes through the file once, from the line after the signature, and records where each key's
// block starts and ends. Values are not stored; valueLines finds them again when they are asked
// for.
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
            // A block ends where the next header line starts, even if that header turns out to
            // name no key.
            if (!m_sections.isEmpty())
                m_sections.last().end = p;
            // The end of the file stands as the block's end until another header follows. The hash
            // stays 0 until noteKey sets it, so values under a header that names no key are passed
            // over.
            m_sections.append(Section{p, end, m_bytes.size(), 0});
            if (keyHashes(all.sliced(q + 1, text - q - 1), hashes)) {
                // last keeps the hashes of the latest valid header, which lets noteKey skip the
                // parents that both keys share.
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
            // Counts only ahead of the first key; the same text further down is ignored.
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
    // The running hash has to come out as prefixHashes would make it from the canonical path, or
    // lookups would miss the key. The header "Software\\Wine]" gives two hashes, for "software"
    // and for "software\wine".
    quint64 hash = kHashBasis;
    bool inPiece = false, separated = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        char c = header[i];
        if (c == ']') {
            // A hash of 0 marks a section without a key, so a path that really hashes to 0 is
            // given 1. An empty header "[]" still gets one hash, that of the empty path.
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
        // The separator is mixed in only when another piece begins, so doubled or trailing
        // separators change nothing: "a\\\\b" hashes like "a\\b", and "a\\" like "a".
        if (!inPiece && separated)
            hash = hashStep(hash, u'\\');
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        hash = hashStep(hash, QChar(static_cast<char16_t>(static_cast<unsigned char>(c))));
        inPiece = true;
    }
    // Also reached when the bytes run out before a ']'; unescape then sets pos to -1 and the line
    // is no key. Hashes gathered so far are replaced as a whole.
    int pos = 0;
    const QString path = unescape(header, pos, ']');
    const auto key = pos < 0 ? std::nullopt : canonical(path);
    if (!key)
        return false;
    hashes = prefixHashes(*key);
    return true;
}

// Takes the hash at each backslash before mixing the backslash in, so "a\b" gives the hash of "a"
// and then that of "a\b". The last one belongs to the whole path, and noteKey relies on that.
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
        // After "software\wine", the key "software\classes" has its first hash in common and adds
        // only the second.
        if (d < before.size() && before[d] == hashes[d])
            continue;
        // An entry already there is kept, since sectionsOf and hasKey search forward from it and
        // would miss earlier sections if it moved.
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
    // The first section may belong to a key below the one sought, and copies of a key may lie
    // anywhere after it, so the search runs to the end. Hashes are compared first because they are
    // cheap; the path is then compared as text, as two paths can share a hash.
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
    // With the backslash added, "software\wine" matches "software\wine\debug" but not
    // "software\winetricks".
    const QString below = *key + u'\\';
    const auto atOrBelow = [&](const Section& s) {
        const auto p = s.hash ? canonical(sectionPath(s)) : std::nullopt;
        return p && (*p == *key || p->startsWith(below));
    };
    // Without a hash collision the indexed section answers at once.
    if (atOrBelow(m_sections[*first]))
        return true;
    // Another path with the same hash came first: look at every key after it.
    for (int i = *first + 1; i < m_sections.size(); ++i) {
        if (atOrBelow(m_sections[i]))
            return true;
    }
    return false;
}

// Steps through the block by the same rules as index, so continued hex lines are skipped alike and
// cannot be mistaken for values. A line whose name does not close or lacks its '=' is left out.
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
                // Moves end past the continued lines too, so the loop resumes after the whole
                // value.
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
    // Sections come in file order and each match replaces the one before, which makes the last
    // line win. Data is read only for that line.
    for (const int s : sectionsOf(*key)) {
        for (const ValueLine& line : valueLines(m_sections[s])) {
            if (fold(line.name) == folded)
                last = line;
        }
    }
    // No line at all gives nullopt, while a line with unreadable data gives a Value of kind 0;
    // callers can tell the two apart.
    if (!last)
        return std::nullopt;
    // readData needs the end of the first line to start from and moves it on as the value
    // continues.
    qsizetype end = lineEnd(m_bytes, last->dataBegin);
    return readData(last->dataBegin, end, true);
}

} // namespace reg
