#include "shell/RunLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

RunLock::RunLock(QString path) : m_path(std::move(path)) {}

#ifdef Q_OS_WIN

RunLock::~RunLock() = default;

RunLock::Result RunLock::tryLock() {
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose process is gone is stale: the running copy holds it for hours, so its
    // age must not count.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Held;
    const bool heldByAnother = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return heldByAnother ? Result::HeldByAnother : Result::Unavailable;
}

#else

namespace {
// A copy that lets go removes the file, and one that took the lock at that moment may hold it
// on the removed file: the path is tried again this many times.
constexpr int kAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Who holds the lock, for a person looking, in the lines Qt's lock file writes (pid, program,
// host), so that a launcher built on Qt's lock file reads it as held too.
QByteArray holderText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}
} // namespace

RunLock::~RunLock() {
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one takes a lock on a file that is on its way out
    // without seeing so afterwards.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

RunLock::Result RunLock::tryLock() {
    if (m_fd >= 0)
        return Result::Held;
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Close-on-exec: a game started by the launcher must not hold the lock after it.
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0)
            return Result::Unavailable;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::getuid()) {
            ::close(fd);
            return Result::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::HeldByAnother : Result::Unavailable;
        }
        struct stat atPath {};
        if (::stat(path.constData(), &atPath) != 0 || !sameFile(opened, atPath)) {
            ::close(fd);
            continue;
        }
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        const QByteArray holder = holderText();
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::pwrite(fd, holder.constData(), holder.size(), 0);
        }
        m_fd = fd;
        return Result::Held;
    }
    return Result::Unavailable;
}

#endif
