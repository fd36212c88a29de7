#include "registry/wine/WineServer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace reg {

namespace {

struct CloseFolder {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The first bytes of a small /proc file, without waiting on it.
QByteArray readProcFile(const QByteArray& path, qsizetype max) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray bytes(max, Qt::Uninitialized);
    ssize_t n;
    do
        n = ::read(fd, bytes.data(), static_cast<size_t>(max));
    while (n < 0 && errno == EINTR);
    ::close(fd);
    bytes.truncate(n > 0 ? n : 0);
    return bytes;
}

QByteArray readLink(const QByteArray& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    return n > 0 && n < ssize_t(sizeof target) ? QByteArray(target, n) : QByteArray();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

QString wineServerLeaf(const QString& prefix) {
    struct stat info {};
    if (::stat(QFile::encodeName(prefix).constData(), &info) != 0)
        return {};
    return QStringLiteral("server-%1-%2")
        .arg(static_cast<qulonglong>(info.st_dev), 0, 16)
        .arg(static_cast<qulonglong>(info.st_ino), 0, 16);
}

WineServerFind findWineServer(const QString& prefix) {
    WineServerFind found;
    const QByteArray leaf = wineServerLeaf(prefix).toLatin1();
    if (leaf.isEmpty())
        return found;
    const std::unique_ptr<DIR, CloseFolder> proc(::opendir("/proc"));
    if (!proc)
        return found;
    const uid_t me = ::getuid();
    int servers = 0;
    bool allReachable = true;
    while (const dirent* entry = ::readdir(proc.get())) {
        const char* name = entry->d_name;
        if (name[0] < '1' || name[0] > '9' || std::strspn(name, "0123456789") != std::strlen(name))
            continue;
        const QByteArray folder = QByteArray("/proc/") + name;
        // Wine names its server after its file: wineserver, wineserver64, wineserver32.
        if (!readProcFile(folder + "/comm", 32).startsWith("wineserver"))
            continue;
        struct stat owner {};
        if (::stat(folder.constData(), &owner) != 0 || owner.st_uid != me)
            continue;
        // A wineserver works in its folder from its start to its end; the folder's name carries
        // the prefix's device and inode wherever its parent lies.
        const QByteArray dir = readLink(folder + "/cwd");
        const qsizetype slash = dir.lastIndexOf('/');
        if (slash < 0 || dir.mid(slash + 1) != leaf)
            continue;
        ++servers;
        // The path names the server's own folder here too only when both lead to one folder;
        // in another mount namespace the same path is another folder, or none.
        struct stat there {
        }, here{};
        const bool reachable = ::stat((folder + "/cwd").constData(), &there) == 0 &&
                               ::stat(dir.constData(), &here) == 0 && sameFile(there, here);
        allReachable = allReachable && reachable;
        if (found.pid == 0) {
            found.pid = QByteArray(name).toLongLong();
            found.dir = QFile::decodeName(dir);
            // <tmp>/.wine-<uid>/server-... as Wine names it, <tmp>/wine-XXXXXX/server-... with
            // Debian's Wine: the tools look for it below their own TMPDIR.
            found.tmpDir = QFileInfo(QFileInfo(found.dir).path()).path();
        }
    }
    if (servers > 0)
        found.reach = servers == 1 && allReachable ? WineServerFind::Reach::Reachable
                                                   : WineServerFind::Reach::Unreachable;
    return found;
}

bool wineServerRunning(const QString& prefix) {
    return findWineServer(prefix).reach != WineServerFind::Reach::None;
}

} // namespace reg
