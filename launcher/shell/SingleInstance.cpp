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
    : QObject(parent), m_dir(std::move(dir)) {
    if (m_dir.isEmpty())
        m_dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_dir.isEmpty()) {
        // No runtime folder of the user's own: a folder of the user's own in the shared one,
        // so that one user's launcher never keeps another user's from starting.
        m_dir = QDir::tempPath() + QStringLiteral("/bgate-") + userTag();
        QDir().mkpath(m_dir);
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const {
    return m_dir + QStringLiteral("/BGATE.lock");
}
QString SingleInstance::socketPath() const {
#ifdef Q_OS_WIN
    // A named pipe, not a file: its name stands for the folder (which is the user's own), so
    // that two folders never share a pipe; the pipe admits only this user.
    const QByteArray folder = QCryptographicHash::hash(QDir::cleanPath(m_dir).toLower().toUtf8(),
                                                       QCryptographicHash::Sha1);
    return QStringLiteral("BGATE-") + QString::fromLatin1(folder.toHex().left(16));
#else
    return m_dir + QStringLiteral("/BGATE.socket");
#endif
}

bool SingleInstance::acquire() {
    QDir().mkpath(m_dir);
    // A copy that crashed never blocks the next start: its lock went with it.
    m_lock = std::make_unique<RunLock>(lockPath());
    const RunLock::Result locked = m_lock->tryLock();
    if (locked != RunLock::Result::Held) {
        // Only a lock held by a running copy means another copy: a lock that cannot be made
        // at all is a failed step, passed over, and this copy runs without the guard.
        m_lock.reset();
        return locked != RunLock::Result::HeldByAnother;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by a copy that died.
    QLocalServer::removeServer(socketPath());
    m_server->listen(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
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
