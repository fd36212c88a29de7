#ifdef _WIN32
#include <winsock2.h> // before anything that may bring in windows.h
#endif

#include "listserver/Winsock.h"

#include "ui/UsableAddress.h"

#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

struct WinsockError {
    int number;
    const char* description;
};

constexpr WinsockError kConnectionReset{10054, "Connection reset by the peer"};

WinsockError toWinsockError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {10061, "Connection is forcefully rejected"};
    case QAbstractSocket::HostNotFoundError:
        return {11001, "Authoritative answer: Host not found"};
    case QAbstractSocket::SocketTimeoutError:
        return {10060, "Connection timed out"};
    case QAbstractSocket::NetworkError:
        return {10051, "Network is unreachable"};
    case QAbstractSocket::SocketAccessError:
        return {10013, "Permission denied"};
    case QAbstractSocket::SocketResourceError:
        return {10055, "No buffer space is available"};
    case QAbstractSocket::RemoteHostClosedError:
        return kConnectionReset;
    default:
        return {10053, "Connection is aborted due to timeout or other failure"};
    }
}

} // namespace

Winsock::Winsock(QObject* parent) : QObject(parent), m_localIP(firstUsableIPv4) {}

Winsock::~Winsock() {
    dropSocket();
}

bool Winsock::Connect(const QString& host, quint16 port) {
    if (m_state != State::Closed)
        return false;
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    m_state = State::Connecting;
    socket->setReadBufferSize(m_readBufferSize);
    // Events are queued so that a handler may run a nested event loop (a modal window) without
    // re-entering the socket's own code, and so that a closed socket's late events are dropped.
    connect(
        socket, &QTcpSocket::connected, this, [this, socket] { onConnected(socket); },
        Qt::QueuedConnection);
    connect(
        socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); },
        Qt::QueuedConnection);
    connect(
        socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); },
        Qt::QueuedConnection);
    connect(
        socket, &QTcpSocket::errorOccurred, this, [this, socket] { onError(socket); },
        Qt::QueuedConnection);
    // Name lookup runs off the window's thread; this returns at once.
    socket->connectToHost(host, port);
    return true;
}

bool Winsock::SendData(quint16 value) {
    const char bytes[2] = {char(value & 0xff), char(value >> 8)};
    if (m_state != State::Connected)
        return false;
    return m_socket->write(bytes, 2) == 2;
}

bool Winsock::SendData(const QString& text) {
    if (m_state != State::Connected)
        return false;
    const QByteArray bytes = toAnsi(text);
    return m_socket->write(bytes) == bytes.size();
}

bool Winsock::SendData(const QByteArray& bytes) {
    if (m_state != State::Connected)
        return false;
    return m_socket->write(bytes) == bytes.size();
}

QString Winsock::GetData() {
    if (!m_socket)
        return QString();
    return m_decoder.decode(m_socket->readAll());
}

void Winsock::Close() {
    dropSocket();
    m_decoder = AnsiStreamDecoder();
    m_state = State::Closed;
}

QString Winsock::LocalIP() const {
    return m_localIP ? m_localIP() : QString();
}

void Winsock::watchForReset(QTcpSocket* socket) {
    // Qt reads a reset as the peer's orderly close. A second descriptor of the same socket
    // outlives Qt's own and still tells, once Qt has seen the end, how the connection ended.
#ifdef Q_OS_LINUX
    m_resetWatch = fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
#elif defined(_WIN32)
    WSAPROTOCOL_INFOW info{};
    const auto own = static_cast<SOCKET>(socket->socketDescriptor());
    if (WSADuplicateSocketW(own, GetCurrentProcessId(), &info) != 0)
        return;
    const SOCKET second = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO,
                                     &info, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (second != INVALID_SOCKET)
        m_resetWatch = static_cast<qintptr>(second);
#else
    Q_UNUSED(socket);
#endif
}

bool Winsock::peerReset() const {
    if (m_resetWatch < 0)
        return false;
#ifdef Q_OS_LINUX
    tcp_info info{};
    socklen_t size = sizeof info;
    // An orderly close leaves our side waiting to close; a reset leaves nothing.
    return getsockopt(int(m_resetWatch), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
           info.tcpi_state == TCP_CLOSE;
#elif defined(_WIN32)
    const auto second = static_cast<SOCKET>(m_resetWatch);
    // Qt has taken every byte by now. A reset leaves the socket in its error state, and a look
    // at the queue, which takes nothing, meets the reset again.
    WSAPOLLFD poll{second, POLLRDNORM, 0};
    if (WSAPoll(&poll, 1, 0) == 1 && (poll.revents & POLLERR))
        return true;
    char byte = 0;
    return recv(second, &byte, 1, MSG_PEEK) == SOCKET_ERROR && WSAGetLastError() == WSAECONNRESET;
#else
    return false;
#endif
}

void Winsock::stopWatchingForReset() {
    if (m_resetWatch < 0)
        return;
#ifdef Q_OS_LINUX
    ::close(int(m_resetWatch));
#elif defined(_WIN32)
    closesocket(static_cast<SOCKET>(m_resetWatch));
#endif
    m_resetWatch = -1;
}

void Winsock::dropSocket() {
    stopWatchingForReset();
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void Winsock::onConnected(QTcpSocket* socket) {
    if (socket != m_socket || m_state != State::Connecting)
        return;
    m_state = State::Connected;
    watchForReset(socket);
    Q_EMIT Connected();
}

void Winsock::onReadyRead(QTcpSocket* socket) {
    if (socket != m_socket || socket->bytesAvailable() <= 0)
        return;
    Q_EMIT DataArrival(static_cast<qint32>(qMin<qint64>(socket->bytesAvailable(), INT32_MAX)));
}

void Winsock::onDisconnected(QTcpSocket* socket) {
    if (socket != m_socket || m_state != State::Connected)
        return;
    // What the peer sent before closing is offered first, so the Close event sees all of it.
    if (socket->bytesAvailable() > 0) {
        onReadyRead(socket);
        if (socket != m_socket)
            return;
    }
    const bool reset = peerReset();
    stopWatchingForReset();
    if (reset) {
        m_state = State::Failed;
        Q_EMIT Error(static_cast<qint16>(kConnectionReset.number),
                     QString::fromLatin1(kConnectionReset.description));
        return;
    }
    m_state = State::PeerClosed;
    Q_EMIT Closed();
}

void Winsock::onError(QTcpSocket* socket) {
    if (socket != m_socket)
        return;
    const QAbstractSocket::SocketError error = socket->error();
    // The peer's orderly close is the Closed event, which the disconnected signal brings.
    if (error == QAbstractSocket::RemoteHostClosedError && m_state == State::Connected)
        return;
    if (m_state != State::Connecting && m_state != State::Connected)
        return;
    m_state = State::Failed;
    const WinsockError e = toWinsockError(error);
    Q_EMIT Error(static_cast<qint16>(e.number), QString::fromLatin1(e.description));
}
