/*
 * Plays a list server on two listening sockets driven by the Qt event loop, so nothing is accepted
 * or sent until that loop runs. A list connection gets a reply built once when it is accepted,
 * then sent step by step by a function that re-arms itself with a timer. The listing port stores
 * what each client sends, and with serving switched on the complete records flow back into the
 * replies of later list connections. Entries for listings are never removed, so handlers can name
 * them by index. StuckListener works apart from this, on plain system sockets without an event
 * loop.
 */
#include "FakeListServer.h"

#include <QTextStream>
#include <QTimer>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifdef _WIN32
using Socket = SOCKET;
void closeSocket(qintptr s) {
    ::closesocket(static_cast<SOCKET>(s));
}
bool socketCallsReady() {
    // Winsock refuses socket calls until this has succeeded. Qt starts it for its own sockets, but
    // StuckListener makes system calls directly.
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
#else
using Socket = int;
void closeSocket(qintptr s) {
    ::close(static_cast<int>(s));
}
bool socketCallsReady() {
    return true;
}
#endif
} // namespace

FakeListServer::FakeListServer(const QHostAddress& address, QObject* parent)
    : QObject(parent), m_address(address) {
    connect(&m_listServer, &QTcpServer::newConnection, this, &FakeListServer::acceptList);
    connect(&m_listingServer, &QTcpServer::newConnection, this, &FakeListServer::acceptListing);
}

// Aborting can run the disconnected handlers, which still find m_listings alive here. A socket
// that is already deleted reads as null through its QPointer.
FakeListServer::~FakeListServer() {
    for (Listing& l : m_listings)
        if (l.socket)
            l.socket->abort();
}

bool FakeListServer::start(quint16 listPort, quint16 listingPort) {
    return m_listServer.listen(m_address, listPort) &&
           m_listingServer.listen(m_address, listingPort);
}

QByteArray FakeListServer::currentReply() const {
    QByteArray reply = m_behaviour.reply;
    if (m_serveListings) {
        for (const Listing& l : m_listings) {
            bool complete = false;
            const QString name = nameOfRecord(l.received, &complete);
            // A listing ended by closeListings or resetListings never gets closedByPeer set; it
            // drops out once its socket is deleted and the QPointer turns null.
            if (complete && l.socket && !l.closedByPeer)
                reply += l.peer.toString().toLatin1() +
                         ":10052 local public unknown 1.23   0 [0/0] " + name.toLatin1() + "\r\n";
        }
    }
    return reply;
}

void FakeListServer::acceptList() {
    while (QTcpSocket* socket = m_listServer.nextPendingConnection()) {
        ++m_listConnections;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { m_listReceived += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT listConnectionAccepted();
        const QByteArray reply = currentReply();
        if (m_verbose)
            QTextStream(stdout) << "list asked for by " << socket->peerAddress().toString() << ": "
                                << reply.size() << " bytes" << Qt::endl;
        // The reply is kept with the socket, so all pieces of one connection come from the same
        // bytes even if listings come or go meanwhile. The rest of m_behaviour is read afresh at
        // each step.
        socket->setProperty("reply", reply);
        sendNext(socket, 0);
    }
}

// Each call does one step: a piece of the reply, then the endless chunk if there is one, else the
// reset or the close. With a reply of 10 bytes and pieces of 4, the offsets 0, 4 and 8 send 4, 4
// and 2 bytes, and offset 12 goes on to the ending. An empty reply goes there directly.
void FakeListServer::sendNext(QTcpSocket* socket, qsizetype offset) {
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray reply = socket->property("reply").toByteArray();
    if (offset < reply.size()) {
        const qsizetype size = m_behaviour.pieceSize > 0 ? m_behaviour.pieceSize : reply.size();
        const QByteArray piece = reply.mid(offset, size);
        socket->write(piece);
        m_listSent += piece.size();
        // The client may leave during the pause and the socket be deleted, so the timer holds a
        // guarded pointer.
        const QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(m_behaviour.pieceDelayMs, this, [this, guard, offset, size] {
            if (guard)
                sendNext(guard, offset + size);
        });
        return;
    }
    if (!m_behaviour.endlessChunk.isEmpty()) {
        // Keep the kernel's buffer fed without piling up unsent data here.
        if (socket->bytesToWrite() < 256 * 1024) {
            socket->write(m_behaviour.endlessChunk);
            m_listSent += m_behaviour.endlessChunk.size();
        }
        const QPointer<QTcpSocket> guard(socket);
        // The offset stays the same, so each later call comes back to this branch. A full buffer
        // is looked at again after 5 ms instead of at once.
        QTimer::singleShot(socket->bytesToWrite() < 256 * 1024 ? 0 : 5, this,
                           [this, guard, offset] {
                               if (guard)
                                   sendNext(guard, offset);
                           });
        return;
    }
    if (m_behaviour.resetAfterReply) {
        // abort() throws away what Qt has not yet written, so the reset waits until its buffer is
        // empty.
        if (socket->bytesToWrite() > 0) {
            const QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(5, this, [this, guard, offset] {
                if (guard)
                    sendNext(guard, offset);
            });
            return;
        }
        reset(socket);
        return;
    }
    if (m_behaviour.closeAfterReply) {
        Q_EMIT listReplyClosing();
        socket->disconnectFromHost();
    }
}

void FakeListServer::acceptListing() {
    while (QTcpSocket* socket = m_listingServer.nextPendingConnection()) {
        socket->setParent(this);
        // This is the position the new entry is about to take. The handlers keep the index because
        // a reference into the list could dangle after a later append.
        const qsizetype index = m_listings.size();
        m_listings.append(Listing{socket, {}, false, socket->peerAddress()});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
            Listing& l = m_listings[index];
            // Data may arrive in several parts; comparing the state before and after makes the
            // verbose line appear once, when the record becomes complete.
            const bool wasComplete = [&] {
                bool c = false;
                nameOfRecord(l.received, &c);
                return c;
            }();
            l.received += socket->readAll();
            bool complete = false;
            const QString name = nameOfRecord(l.received, &complete);
            if (m_verbose && complete && !wasComplete)
                QTextStream(stdout) << "listed: \"" << name << "\" from " << l.peer.toString()
                                    << " record " << l.received.toHex(' ') << Qt::endl;
            Q_EMIT listingDataReceived();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
            m_listings[index].closedByPeer = true;
            if (m_verbose)
                QTextStream(stdout) << "withdrawn: listing " << index + 1 << Qt::endl;
            socket->deleteLater();
            Q_EMIT listingClosedByPeer();
        });
        Q_EMIT listingAccepted();
    }
}

void FakeListServer::closeListings() {
    for (Listing& l : m_listings) {
        if (l.socket && !l.closedByPeer) {
            QTcpSocket* socket = l.socket;
            // Without its handlers a close from this side neither sets closedByPeer nor emits
            // listingClosedByPeer. It also drops their deleteLater, hence the one below.
            socket->disconnect(this);
            socket->disconnectFromHost();
            socket->deleteLater();
        }
    }
}

void FakeListServer::reset(QTcpSocket* socket) {
    // Closing with a zero linger time sends a reset.
    const linger now{1, 0};
    ::setsockopt(static_cast<Socket>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char*>(&now), sizeof now);
    // The linger option has to be set before this, since abort() gives up the descriptor.
    socket->abort();
    socket->deleteLater();
}

void FakeListServer::resetListings() {
    for (Listing& l : m_listings) {
        if (l.socket && !l.closedByPeer) {
            QTcpSocket* socket = l.socket;
            socket->disconnect(this);
            reset(socket);
        }
    }
}

QString FakeListServer::nameOfRecord(const QByteArray& record, bool* complete) {
    if (complete)
        *complete = false;
    if (record.size() < 3)
        return QString();
    // The search skips the first two bytes, which may be zero themselves. A record is complete
    // when 66 bytes follow the zero: for the name "Bob" the zero is at 5, so 72 bytes are needed.
    // A complete record may have an empty name, which only the flag tells from an incomplete one.
    const qsizetype zero = record.indexOf('\0', 2);
    if (zero < 0 || record.size() < zero + 1 + 66)
        return QString();
    if (complete)
        *complete = true;
    return QString::fromLatin1(record.mid(2, zero - 2));
}

StuckListener::~StuckListener() {
    if (m_filler >= 0)
        closeSocket(m_filler);
    if (m_listener >= 0)
        closeSocket(m_listener);
}

bool StuckListener::start(const QHostAddress& address, quint16 port) {
    if (!socketCallsReady())
        return false;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(address.toIPv4Address());
    const Socket listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener == Socket(-1))
        return false;
    // Stored before bind and listen, so that the destructor closes it when a later step fails.
    m_listener = qintptr(listener);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one),
                 sizeof one);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener, 0) != 0)
        return false;
    // With a backlog of 0 the queue holds one connection; this one fills it.
    const Socket filler = ::socket(AF_INET, SOCK_STREAM, 0);
    if (filler == Socket(-1))
        return false;
    m_filler = qintptr(filler);
    // The kernel finishes this connection by itself, so the blocking call returns although nobody
    // accepts.
    return ::connect(filler, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
}
