#include "registry/wine/WineServer.h"

#include "files/FileAccess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reg {

QStringList wineServerDirs(const QString& prefix) {
    struct stat info {};
    if (::stat(QFile::encodeName(prefix).constData(), &info) != 0)
        return {};
    const QString leaf = QStringLiteral("server-%1-%2")
                             .arg(static_cast<qulonglong>(info.st_dev), 0, 16)
                             .arg(static_cast<qulonglong>(info.st_ino), 0, 16);
    QStringList tmpDirs{QStringLiteral("/tmp")};
    const QString tmp = qEnvironmentVariable("TMPDIR");
    if (!tmp.isEmpty() && tmp != tmpDirs.first())
        tmpDirs.prepend(tmp);

    QStringList dirs;
    // The note is outside input: read only when it is a small regular file, never waiting.
    const FileRead note = readRegularFile(prefix + QStringLiteral("/wineserver"), 4096);
    if (note.status == FileReadStatus::Ok) {
        const QString name = QString::fromUtf8(note.bytes).trimmed();
        // Only a plain folder name; the note is outside input.
        if (!name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..")
            for (const QString& t : tmpDirs)
                dirs << t + u'/' + name + u'/' + leaf;
    }
    dirs << QStringLiteral("/tmp/.wine-%1/%2").arg(::getuid()).arg(leaf);
    return dirs;
}

bool wineServerRunning(const QString& prefix) {
    for (const QString& dir : wineServerDirs(prefix)) {
        // Non-blocking, so that a FIFO put there cannot hold start-up; the folder lies under /tmp,
        // so only a regular file of the user's own is Wine's lock.
        const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/lock")).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

} // namespace reg
