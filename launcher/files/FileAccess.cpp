#include "files/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// The file a write to path lands in: a link's final target, or path itself.
QString writeTarget(const QString& path) {
    QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file not yet there: the write makes it where the link points.
    return QFileInfo(info.symLinkTarget()).absoluteFilePath();
}

#ifndef Q_OS_WIN

QString systemError(const char* what, int code) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(code)));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, so that a failing close is seen.
    int release() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

bool writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The mode a newly made file gets from the process's file mode mask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The new file takes the old one's owner and group where the process may give them: a user
// who is not root keeps the file's group when a member of it, and the owner stays the user's.
// Before the mode is set, as a change of owner clears the set-id bits.
bool keepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return true;
    if (errno != EPERM && errno != EINVAL)
        return false;
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
        return true;
    return errno == EPERM || errno == EINVAL;
}

// The name mkostemp gives the new file of `name`: the name, ".new-" and six letters or digits.
bool isNewFileOf(const char* entry, const QByteArray& name) {
    const QByteArray suffix = QByteArrayLiteral(".new-");
    const size_t length = std::strlen(entry);
    if (length != static_cast<size_t>(name.size() + suffix.size() + 6) ||
        std::memcmp(entry, name.constData(), static_cast<size_t>(name.size())) != 0 ||
        std::memcmp(entry + name.size(), suffix.constData(), static_cast<size_t>(suffix.size())) !=
            0)
        return false;
    for (const char* c = entry + name.size() + suffix.size(); *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A write holds a lock on its own new file from the moment it makes it, when the file is still
// the user's alone (mode 0600): a lock no other user can take first, and one that no write ever
// waits for. A new file whose lock is free is what a write that never finished (a crash, a
// kill) left. Those of name are removed: regular files of the user's own, never a link.
void removeLeftovers(int folder, const QByteArray& name) {
    const int copy = ::dup(folder);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (!isNewFileOf(entry->d_name, name) ||
            ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Any opening takes the lock: a write-only one where the file keeps a mode such as 0200.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int opening = ::openat(folder, entry->d_name, O_RDONLY | kFlags);
        if (opening < 0 && errno == EACCES)
            opening = ::openat(folder, entry->d_name, O_WRONLY | kFlags);
        Descriptor file(opening);
        struct stat opened {
        }, named{};
        // Where the lock cannot be had, whatever the reason, the file may be a write's.
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !sameFile(opened, st) ||
            ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file under that name, now that no write can have it.
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, opened))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes the new file of targetName beside it, its lock held; temp gets its name. Another write
// may take a file just made for a leftover before its lock is held, and remove it: then another
// name is made. Where the file system takes no locks, the file is written unlocked.
int makeNewFile(const QByteArray& targetName, QByteArray& temp) {
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temp = targetName + ".new-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return fd;
            // Another write holds it as a leftover, and removes it.
            ::close(fd);
            continue;
        }
        // Another write may have held it as a leftover, and removed it, before this lock.
        struct stat mine {
        }, named{};
        if (::fstat(fd, &mine) == 0 && ::lstat(temp.constData(), &named) == 0 &&
            sameFile(mine, named))
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

#endif

} // namespace

FileRead readRegularFile(const QString& path, qint64 maxBytes) {
    FileRead result;
#ifdef Q_OS_WIN
    QFileInfo info(path);
    if (!info.exists())
        return result;
    result.status = FileReadStatus::Unreadable;
    if (!info.isFile()) {
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > maxBytes) {
        result.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return result;
    }
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes || file.error() != QFileDevice::NoError) {
        result.error = file.error() != QFileDevice::NoError
                           ? file.errorString()
                           : QStringLiteral("larger than %1 bytes").arg(maxBytes);
        result.bytes.clear();
        return result;
    }
    result.status = FileReadStatus::Ok;
    return result;
#else
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int code = errno;
        if (code != ENOENT && code != ENOTDIR)
            result.status = FileReadStatus::Unreadable;
        result.error = systemError("open", code);
        return result;
    }
    result.status = FileReadStatus::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.error = systemError("fstat", errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    if (st.st_size > maxBytes) {
        result.error = tooLarge;
        return result;
    }
    // One byte more than the limit tells a file that grew past it while being read.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) {
                result.error = tooLarge;
                return result;
            }
            bytes.resize(std::min<qint64>(maxBytes + 1, bytes.size() * 2 + 4096));
        }
        const ssize_t n =
            ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = systemError("read", errno);
            return result;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes) {
        result.error = tooLarge;
        return result;
    }
    bytes.truncate(got);
    result.bytes = std::move(bytes);
    result.status = FileReadStatus::Ok;
    return result;
#endif
}

bool replaceFile(const QString& path, QByteArrayView bytes, QString* error) {
    const QString target = writeTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("cannot make the folder %1").arg(folder));
        return false;
    }
#ifdef Q_OS_WIN
    // Unbuffered, so that a failing write is reported by write() rather than lost in a flush.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
#else
    // A file its owner made read-only stays as it is, although the folder would allow the rename.
    const QByteArray targetName = QFile::encodeName(target);
    if (::access(targetName.constData(), F_OK) == 0 &&
        ::access(targetName.constData(), W_OK) != 0) {
        setError(error, systemError("open", errno));
        return false;
    }
    Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        removeLeftovers(dir.get(), QFile::encodeName(QFileInfo(target).fileName()));
    QByteArray temp;
    Descriptor fd(makeNewFile(targetName, temp));
    if (fd.get() < 0) {
        setError(error, systemError("create", errno));
        return false;
    }
    const auto fail = [&](const char* what, int code) {
        ::unlink(temp.constData());
        setError(error, systemError(what, code));
        return false;
    };
    struct stat old {};
    const bool hadOld = ::stat(targetName.constData(), &old) == 0;
    if (hadOld && !keepOwner(fd.get(), old))
        return fail("chown", errno);
    if (::fchmod(fd.get(), hadOld ? (old.st_mode & 07777) : newFileMode()) != 0)
        return fail("chmod", errno);
    if (!writeAll(fd.get(), bytes))
        return fail("write", errno);
    if (::fsync(fd.get()) != 0)
        return fail("fsync", errno);
    struct stat written {};
    if (::fstat(fd.get(), &written) != 0)
        return fail("fstat", errno);
    if (written.st_size != bytes.size())
        return fail("write", EIO);
    // The lock stays with a second descriptor of the file until the rename, so that no other
    // write takes the closed file for a leftover.
    const Descriptor held(::dup(fd.get()));
    if (held.get() < 0)
        return fail("dup", errno);
    if (fd.release() != 0)
        return fail("close", errno);
    if (::rename(temp.constData(), targetName.constData()) != 0)
        return fail("rename", errno);
    // The rename itself reaches the disk with the folder; a folder that cannot be synced still
    // holds the whole new file.
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
#endif
}
