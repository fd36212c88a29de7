/*
 * Translates between Windows paths and local ones through a table of drives, each with a
 * lower-case name, a local root and a label. The table comes from the system's own drives on
 * Windows, and elsewhere from the links in a dosdevices folder. toLocal and toWindows are the two
 * directions, and Windows paths are built by normalized, with an upper-case drive letter and
 * single backslashes. Lookups use the first two characters of whatever they are given, so a full
 * path serves as well as a drive name.
 */
#include "ui/DriveMap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Takes "c:" but not "c::" or "com1", which a dosdevices folder can also hold.
bool isDriveName(const QString& name) {
    return name.size() == 2 && name[0].isLetter() && name[0].unicode() < 128 && name[1] == u':';
}

// Longest local root first, so a folder inside drive_c maps to C: and not to Z:.
QString canonicalRoot(const DriveMap::Drive& d) {
    return QFileInfo(d.path).canonicalFilePath();
}

} // namespace

DriveMap DriveMap::forThisSystem(const QString& winePrefix) {
#ifdef Q_OS_WIN
    Q_UNUSED(winePrefix);
    DriveMap map;
    map.m_native = true;
    for (const QFileInfo& info : QDir::drives()) {
        const QString name = info.absolutePath().left(2).toLower();
        if (isDriveName(name))
            map.m_drives.append(Drive{name, name.toUpper() + u'/', QString()});
    }
    return map;
#else
    // Without a prefix Wine could use there is no dosdevices folder to look in.
    return fromDosDevices(winePrefix.isEmpty() ? QString()
                                               : winePrefix + QStringLiteral("/dosdevices"));
#endif
}

DriveMap DriveMap::fromDosDevices(const QString& dosDevices) {
    DriveMap map;
    const QDir dir(dosDevices);
    // System takes in links whose target is missing: those are drives that are not ready.
    // An empty path would name the current folder: it names no dosdevices.
    const QFileInfoList entries = dosDevices.isEmpty()
                                      ? QFileInfoList()
                                      : dir.entryInfoList(QDir::AllEntries | QDir::System |
                                                              QDir::Hidden | QDir::NoDotAndDotDot,
                                                          QDir::Name);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName().toLower();
        if (!isDriveName(name))
            continue;
        const QString canonical = info.canonicalFilePath();
        // The canonical path is empty when the link's target is missing; the label then shows
        // where the link points.
        const QString label = canonical.isEmpty() ? info.symLinkTarget() : canonical;
        map.m_drives.append(Drive{name, info.absoluteFilePath(), label});
    }
    if (map.m_drives.isEmpty() && (dosDevices.isEmpty() || !dir.exists()))
        map.m_drives.append(Drive{QStringLiteral("z:"), QStringLiteral("/"), QStringLiteral("/")});
    return map;
}

// The pointer leads into m_drives, so it holds only while the map lives and its list is unchanged.
const DriveMap::Drive* DriveMap::drive(const QString& pathOrName) const {
    const QString name = pathOrName.left(2).toLower();
    for (const Drive& d : m_drives) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

bool DriveMap::isReady(const QString& name) const {
    const Drive* d = drive(name);
    return d && QFileInfo(d->path).isDir() && QDir(d->path).isReadable();
}

QString DriveMap::rootOf(const QString& name) {
    return name.left(1).toUpper() + QStringLiteral(":\\");
}

// Turns "c:/Games//Jazz2/" into "C:\Games\Jazz2", and a bare "c:" into "C:\". Pieces such as ".."
// are kept, not resolved.
QString DriveMap::normalized(const QString& windowsPath) {
    const QStringList pieces =
        windowsPath.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    QString path = rootOf(windowsPath.left(2));
    return path + pieces.join(u'\\');
}

QString DriveMap::toLocal(const QString& windowsPath) const {
    const Drive* d = drive(windowsPath);
    if (!d || windowsPath.size() < 2 || windowsPath[1] != u':')
        return {};
    const QStringList pieces =
        windowsPath.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (m_native)
        return d->path + pieces.join(u'/');
    // Windows names are matched without regard to case, as Wine matches them.
    QString local = d->path;
    for (const QString& piece : pieces) {
        QString next = local + u'/' + piece;
        // The exact spelling wins; the folder is searched only when that does not exist.
        if (!QFileInfo::exists(next)) {
            // Name filters are wildcards matched without regard to case, so special characters are
            // bracketed to stand for themselves. "[" is replaced first, or the brackets added for
            // "*" and "?" would be escaped again.
            const QStringList names = QDir(local).entryList(
                {QString(piece)
                     .replace(u'[', QStringLiteral("[[]"))
                     .replace(u'*', QStringLiteral("[*]"))
                     .replace(u'?', QStringLiteral("[?]"))},
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            // With no match, or with several names that differ only in case, the piece stays as
            // given, so the returned path need not exist.
            if (names.size() == 1)
                next = local + u'/' + names.first();
        }
        local = next;
    }
    return local;
}

QString DriveMap::toWindows(const QString& localPath) const {
    if (m_native)
        return normalized(QDir::toNativeSeparators(QDir::cleanPath(localPath)));
    // Links are resolved on both sides before comparing. A path that does not exist has no
    // canonical form and is only cleaned, so a file yet to be created can still be mapped.
    QString canonical = QFileInfo(localPath).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(localPath);
    const Drive* best = nullptr;
    QString bestRoot;
    for (const Drive& d : m_drives) {
        const QString root = canonicalRoot(d);
        if (root.isEmpty())
            continue;
        // The slash after the root keeps "/data/game" from claiming "/data/games".
        const bool holds = canonical == root || root == u'/' || canonical.startsWith(root + u'/');
        if (holds && (!best || root.size() > bestRoot.size())) {
            best = &d;
            bestRoot = root;
        }
    }
    if (!best)
        return {};
    // With the root "/p/drive_c" on c:, "/p/drive_c/Games" leaves "/Games" and ends as "C:\Games";
    // the doubled separator on the way is dropped by normalized.
    QString rest = canonical.mid(bestRoot == u'/' ? 1 : bestRoot.size());
    // A Linux name holding a backslash has no Windows form.
    if (rest.contains(u'\\'))
        return {};
    return normalized(best->name + u'\\' + rest.replace(u'/', u'\\'));
}

// When no drive holds the current folder, this falls back to the root of the first ready drive,
// then of the first drive at all; it is empty only when the table is.
QString DriveMap::processFolder() const {
    const QString current = toWindows(QDir::currentPath());
    if (!current.isEmpty())
        return current;
    for (const Drive& d : m_drives) {
        if (isReady(d.name))
            return rootOf(d.name);
    }
    return m_drives.isEmpty() ? QString() : rootOf(m_drives.first().name);
}

// Only the drive of the process folder has a current folder other than its root. With the process
// in "C:\Games", "c:" gives "C:\Games" and "d:" gives "D:\", whether or not that drive is ready.
QString DriveMap::currentFolder(const QString& name) const {
    const QString process = processFolder();
    if (process.left(2).compare(name.left(2), Qt::CaseInsensitive) == 0)
        return process;
    return rootOf(name);
}
