#include "listserver/ServerEntry.h"

#include "listserver/modParseString.h"

#include <array>

namespace {

// Landmarks are counted from 1, with 0 for "not found", as the reply format is described.
qsizetype find(QStringView line, QStringView what) {
    return line.indexOf(what) + 1;
}

// The characters from start (from 1) on, at most length of them; nothing when the range cannot
// exist (a start before the first character or a negative length).
std::optional<QString> mid(QStringView line, qsizetype start, qsizetype length) {
    if (start < 1 || length < 0)
        return std::nullopt;
    if (start > line.size())
        return QString();
    return line.sliced(start - 1).left(length).toString();
}

struct TypeWord {
    QStringView word;
    QStringView type;
};

// Tried in this order; the first found wins, wherever it stands in the line.
constexpr std::array<TypeWord, 4> kTypeWords{{
    {u"ctf", u"CTF"},
    {u"battle", u"Battle"},
    {u"unknown", u""},
    {u"treasure", u"Treas"},
}};

// Types of launcher-listed entries, taken from their names, and the length of the mode word
// that the launcher appended to the name for that type.
struct ListedType {
    QStringView word;
    QStringView type;
    QStringView modeWord; // appended by the launcher; empty when none is removed
};
constexpr std::array<ListedType, 5> kListedTypes{{
    {u"race", u"Race", u" Race"},
    {u"coop", u"Coop", u" Coop"},
    {u"ctf", u"CTF", u""},
    {u"battle", u"Battle", u" Battle"},
    {u"treasure", u"Treas", u" Treasure"},
}};

constexpr QStringView kCaptureModeWord = u" Capture";

} // namespace

bool isPlainHostAddress(QStringView address) {
    if (address.isEmpty() || address.size() > 253)
        return false;
    for (QChar c : address) {
        const bool alnum =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum && c != u'.' && c != u'-' && c != u'_')
            return false;
    }
    const QChar first = address.front();
    return first != u'.' && first != u'-' && first != u'_';
}

std::optional<ServerEntry> AddServerEntry(QStringView line, bool tsfPressed) {
    const qsizetype a = find(line, u":");
    const qsizetype b = find(line, u"[");
    const qsizetype d = find(line, u"]");
    if (a == 0 || b == 0 || d == 0)
        return std::nullopt;

    ServerEntry entry;
    entry.address = line.left(a - 1).toString();
    if (!isPlainHostAddress(entry.address))
        return std::nullopt;
    const auto players = mid(line, b - 1, d - b + 2);
    const qsizetype rawNameLength = line.size() - d - 1;
    if (!players || rawNameLength < 0)
        return std::nullopt;
    entry.players = *players;
    const QStringView rawName = line.right(rawNameLength);

    if (find(line, u"public") == 0)
        return std::nullopt;

    const TypeWord* found = nullptr;
    qsizetype w = 0;
    for (const TypeWord& t : kTypeWords) {
        w = find(line, t.word);
        if (w != 0) {
            found = &t;
            break;
        }
    }
    const bool listed = found && found->word == u"unknown";
    const qsizetype v = found ? w + found->word.size() + 1 : 0;
    QStringView modeWord;
    if (listed) {
        const QString lowerName = rawName.toString().toLower();
        for (const ListedType& t : kListedTypes) {
            if (lowerName.contains(t.word)) {
                entry.type = t.type.toString();
                modeWord = t.modeWord;
                break;
            }
        }
        entry.version = QStringLiteral("BGATE");
    } else if (found) {
        entry.type = found->type.toString();
        entry.version = *mid(line, v, 6);
    }

    const bool tsfVersion = trimBlanks(entry.version) == u"1.24";
    if (tsfVersion != tsfPressed)
        return std::nullopt;

    if (found && !listed) {
        const auto uptime = mid(line, v + 7, b - v - 8);
        if (!uptime)
            return std::nullopt;
        entry.uptime = *uptime;
    }

    QString name = rawName.toString();
    name.remove(u'|');
    entry.name = trimBlanks(name);

    if (entry.version == u"BGATE") {
        entry.players = QStringLiteral("[?\?/?\?]");
        entry.uptime = QStringLiteral("??");
        // Capture The Flag servers of this launcher carry the mode word " Capture".
        if (entry.name.endsWith(kCaptureModeWord) || entry.name == kCaptureModeWord.sliced(1)) {
            entry.type = QStringLiteral("CTF");
            modeWord = kCaptureModeWord;
        }
        // A server announced without a name is listed under its mode word alone, which has
        // lost its blank to the trim: such a server has an empty name.
        if (!modeWord.isEmpty() && entry.name == modeWord.sliced(1))
            entry.name.clear();
        else if (entry.name.size() < modeWord.size())
            return std::nullopt;
        else
            entry.name.chop(modeWord.size());
    }
    return entry;
}
