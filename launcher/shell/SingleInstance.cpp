#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString userTag() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}
} // namespace

SingleInstance::SingleInstance(QString dir, QObject* parent)
    : QObject(parent), dir_(std::move(dir)) {
    if (dir_.isEmpty())
        dir_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir_.isEmpty()) {
        // No runtime folder of the user's own: a folder of the user's own in the shared one,
        // so that one user's launcher never keeps another user's from starting.
        dir_ = QDir::tempPath() + QStringLiteral("/bgate-") + userTag();
        QDir().mkpath(dir_);
        QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::lockPath() const {
    return dir_ + QStringLiteral("/BGATE.lock");
}
QString SingleInstance::socketPath() const {
#ifdef Q_OS_WIN
    // A named pipe, not a file: its name stands for the folder (which is the user's own), so
    // that two folders never share a pipe; the pipe admits only this user.
    const QByteArray folder = QCryptographicHash::hash(QDir::cleanPath(dir_).toLower().toUtf8(),
                                                       QCryptographicHash::Sha1);
    return QStringLiteral("BGATE-") + QString::fromLatin1(folder.toHex().left(16));
#else
    return dir_ + QStringLiteral("/BGATE.socket");
#endif
}

bool SingleInstance::acquire() {
    QDir().mkpath(dir_);
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale: the running copy holds it for hours, so its
    // age must not count. A copy that crashed therefore never blocks the next start.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // Only a lock held by a running copy means another copy: a lock that cannot be made
        // at all is a failed step, passed over, and this copy runs without the guard.
        const bool heldByAnother = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        return !heldByAnother;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by a copy that died.
    QLocalServer::removeServer(socketPath());
    server_->listen(socketPath());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains(kActivate.trimmed()))
                    Q_EMIT activationRequested();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::activateRunningCopy(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
