#include "launch/GameLocation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <deque>
#include <memory>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Whether a game file named `name` is preferred to the one found so far, named `best`.
bool preferred(const QString& name, const QString& best) {
    if (best.isEmpty())
        return true;
    if (best == kGameFile)
        return false;
    return name == kGameFile || name < best;
}

#ifndef Q_OS_WIN
// Folders of a Windows installation that never hold a game and are large.
bool isSystemFolder(QStringView name) {
    for (const char* system :
         {"windows", "$recycle.bin", "system volume information", "recovery", "config.msi"}) {
        if (sameAsciiLetters(name, QLatin1String(system)))
            return true;
    }
    return false;
}

struct Pending {
    QString path;
    int depth;
};

// What a folder's entry is, links not followed: as the folder's listing says where the file
// system says it there, else as the entry itself says.
enum class Kind { Folder, File, Other };
Kind kindOf(int folder, const dirent& entry) {
    switch (entry.d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_UNKNOWN:
        break;
    default:
        return Kind::Other;
    }
    struct stat st {};
    if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Other;
    return S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

struct CloseFolder {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Opens a folder for reading, following it where it is a link.
std::unique_ptr<DIR, CloseFolder> openFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return std::unique_ptr<DIR, CloseFolder>(dir);
}
#endif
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

#ifndef Q_OS_WIN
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
            const auto dir = openFolder(folder.path);
            if (!dir)
                continue;
            QString found; // its file name
            QStringList below;
            bool full = false;
            // The folder's own listing, read straight: most entries are files that need no more
            // than their name and kind, and a prefix may hold hundreds of thousands of them.
            while (const dirent* entry = ::readdir(dir.get())) {
                const char* name = entry->d_name;
                if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])))
                    continue;
                // Every entry read counts, hidden ones and those passed over included: a folder
                // of many files costs as much to read as many folders.
                if (read >= limits.entries) {
                    full = true;
                    break;
                }
                ++read;
                if (name[0] == '.')
                    continue; // hidden
                const Kind kind = kindOf(::dirfd(dir.get()), *entry);
                if (kind == Kind::Folder && folder.depth < limits.depth) {
                    const QString folderName = QFile::decodeName(name);
                    if (!isSystemFolder(folderName))
                        below << folder.path + QLatin1Char('/') + folderName;
                } else if (kind == Kind::File &&
                           std::strlen(name) == std::size_t(kGameFile.size())) {
                    const QString fileName = QFile::decodeName(name);
                    if (isGameFileName(fileName) && preferred(fileName, found))
                        found = fileName;
                }
            }
            if (!found.isEmpty())
                return folder.path + QLatin1Char('/') + found;
            if (full)
                return {};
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
#endif
