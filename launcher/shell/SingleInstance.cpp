#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The request: a first line "activate", then a line "name=value" for each token, sent by the
// second copy, which then closes the connection.
const QByteArray kActivate = QByteArrayLiteral("activate");
const QByteArray kWaylandToken = QByteArrayLiteral("XDG_ACTIVATION_TOKEN");
const QByteArray kStartupId = QByteArrayLiteral("DESKTOP_STARTUP_ID");
// Far above any token a desktop makes; a peer that sends more is not heard.
constexpr qsizetype kMaxRequestBytes = 8192;
constexpr qsizetype kMaxTokenBytes = 1024;
constexpr int kRequestTimeoutMs = 5000;

// A token is printable ASCII without blanks, as both protocols make them.
bool isToken(const QByteArray& value) {
    if (value.isEmpty() || value.size() > kMaxTokenBytes)
        return false;
    return std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Reads the tokens out of a whole request; nullopt when it is no activation request.
std::optional<ActivationTokens> parseRequest(const QByteArray& request) {
    const QList<QByteArray> lines = request.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kActivate)
        return std::nullopt;
    ActivationTokens tokens;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (!isToken(value))
            continue;
        if (name == kWaylandToken)
            tokens.wayland = QString::fromLatin1(value);
        else if (name == kStartupId)
            tokens.startupId = QString::fromLatin1(value);
    }
    return tokens;
}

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
            // The request is whole once the second copy has closed its end.
            struct Request {
                QByteArray bytes;
                bool refused = false; // too long, or its end held open too long
            };
            auto request = std::make_shared<Request>();
            const auto refuse = [peer, request] {
                request->refused = true;
                peer->abort();
            };
            // A peer that holds its end open is not waited for without end.
            QTimer::singleShot(kRequestTimeoutMs, peer, refuse);
            connect(peer, &QLocalSocket::readyRead, peer, [peer, request, refuse] {
                request->bytes.append(peer->readAll());
                if (request->bytes.size() > kMaxRequestBytes)
                    refuse();
            });
            connect(peer, &QLocalSocket::disconnected, this, [this, peer, request] {
                peer->deleteLater();
                if (!request->refused && peer->isReadable())
                    request->bytes.append(peer->readAll());
                if (request->refused || request->bytes.size() > kMaxRequestBytes)
                    return;
                if (const auto tokens = parseRequest(request->bytes))
                    Q_EMIT activationRequested(*tokens);
            });
        }
    });
    return true;
}

bool SingleInstance::activateRunningCopy(const ActivationTokens& tokens, int timeoutMs) const {
    QByteArray request = kActivate + '\n';
    const auto add = [&request](const QByteArray& name, const QString& value) {
        const QByteArray bytes = value.toLatin1();
        if (!value.isEmpty() && isToken(bytes) && QString::fromLatin1(bytes) == value)
            request += name + '=' + bytes + '\n';
    };
    add(kWaylandToken, tokens.wayland);
    add(kStartupId, tokens.startupId);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
