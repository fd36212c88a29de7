#include "launch/GameLocation.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <deque>

namespace {
const QLatin1String kGameFile("jazz2.exe");

// ASCII folding only, as a Windows file system compares these letters.
bool sameAsciiLetters(QStringView a, QLatin1String b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t c = a[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != b[i].unicode())
            return false;
    }
    return true;
}

// Folders of a Windows installation that never hold a game and are large.
bool isSystemFolder(QStringView name) {
    for (const char* system :
         {"windows", "$recycle.bin", "system volume information", "recovery", "config.msi"}) {
        if (sameAsciiLetters(name, QLatin1String(system)))
            return true;
    }
    return false;
}

// Whether a game file named `name` is preferred to the one found so far, named `best`.
bool preferred(const QString& name, const QString& best) {
    if (best.isEmpty())
        return true;
    if (best == kGameFile)
        return false;
    return name == kGameFile || name < best;
}

struct Pending {
    QString path;
    int depth;
};
} // namespace

bool isGameFileName(QStringView name) {
    return sameAsciiLetters(name, kGameFile);
}

QString gameFileIn(const QString& folder) {
    QString best;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (isGameFileName(it.fileName()) && preferred(it.fileName(), best))
            best = it.fileName();
    }
    return best.isEmpty() ? QString() : QDir(folder).filePath(best);
}

QString findGameInPrefix(const QString& prefix, const GameSearchLimits& limits) {
    // The drive folders, followed where they are links as Wine follows them: drive_c first,
    // then the others in name order, each place once however many drives lead to it.
    QStringList drives =
        QDir(prefix).entryList({QStringLiteral("drive_*")}, QDir::Dirs, QDir::Name);
    if (drives.removeAll(QStringLiteral("drive_c")))
        drives.prepend(QStringLiteral("drive_c"));
    QStringList searched;

    int looked = 0;
    qint64 read = 0;
    for (const QString& drive : drives) {
        const QString root = prefix + QLatin1Char('/') + drive;
        const QString place = QFileInfo(root).canonicalFilePath();
        if (place.isEmpty() || searched.contains(place))
            continue;
        searched << place;
        // Breadth first, so that the find nearest the drive's root comes first.
        std::deque<Pending> pending{{root, 0}};
        while (!pending.empty()) {
            if (looked >= limits.folders)
                return {};
            const Pending folder = pending.front();
            pending.pop_front();
            ++looked;
            QString found; // its file name
            QStringList below;
            // Every entry read counts, hidden ones and those passed over included: a folder of
            // many files costs as much to read as many folders.
            QDirIterator it(folder.path, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                if (read >= limits.entries)
                    return found.isEmpty() ? QString() : folder.path + QLatin1Char('/') + found;
                it.next();
                ++read;
                const QFileInfo entry = it.fileInfo();
                const QString name = entry.fileName();
                if (entry.isSymLink() || name.startsWith(QLatin1Char('.')))
                    continue;
                if (entry.isDir()) {
                    if (folder.depth < limits.depth && !isSystemFolder(name))
                        below << entry.filePath();
                } else if (entry.isFile() && isGameFileName(name) && preferred(name, found)) {
                    found = name;
                }
            }
            if (!found.isEmpty())
                return folder.path + QLatin1Char('/') + found;
            below.sort();
            // What is queued stays within the folder limit too, however wide a folder is.
            for (const QString& path : below) {
                if (looked + qsizetype(pending.size()) >= limits.folders)
                    break;
                pending.push_back({path, folder.depth + 1});
            }
        }
    }
    return {};
}

QString RememberedGameSearch::find(const QString& prefix) {
    if (prefix.isEmpty())
        return {};
    // A find whose file has gone since is searched for again; a miss stands.
    if (!m_searched || prefix != m_prefix || (!m_found.isEmpty() && !QFileInfo(m_found).isFile())) {
        m_found = findGameInPrefix(prefix, m_limits);
        m_prefix = prefix;
        m_searched = true;
    }
    return m_found;
}
