#pragma once
// A list server for tests and for trying the launcher by hand: on its own loopback address it
// serves a list on port 10057 (sent unasked, then closed) and takes listings on port 10054.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class FakeListServer : public QObject {
    Q_OBJECT
public:
    // What a list connection gets.
    struct ListBehaviour {
        QByteArray reply;             // sent first
        int pieceSize = 0;            // 0: the reply in one write; else pieces of this many bytes
        int pieceDelayMs = 0;         // pause between pieces
        bool closeAfterReply = true;  // false: the connection stays open after the reply
        QByteArray endlessChunk;      // non-empty: after the reply, this chunk is sent forever
        bool resetAfterReply = false; // the connection is reset, not closed, after the reply
    };

    // One connection on the listing port, with what it sent.
    struct Listing {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        bool closedByPeer = false;
        QHostAddress peer;
    };

    explicit FakeListServer(const QHostAddress& address, QObject* parent = nullptr);
    ~FakeListServer() override;

    // Listens on 10057 and 10054 (or the given ports); false when either cannot be bound.
    bool start(quint16 listPort = 10057, quint16 listingPort = 10054);
    QHostAddress address() const { return m_address; }

    void setListBehaviour(const ListBehaviour& behaviour) { m_behaviour = behaviour; }
    void setListReply(const QByteArray& reply) {
        m_behaviour = ListBehaviour();
        m_behaviour.reply = reply;
    }
    // Adds each complete listing record received as a launcher-listed line of the list.
    void setServeListings(bool on) { m_serveListings = on; }
    // Prints each listing record received on standard output (the standalone program).
    void setVerbose(bool on) { m_verbose = on; }

    int listConnections() const { return m_listConnections; }
    // Bytes that clients wrote on the list port (a launcher writes none).
    QByteArray bytesReceivedOnList() const { return m_listReceived; }
    // Bytes sent on the list port so far (for the endless stream).
    qint64 bytesSentOnList() const { return m_listSent; }

    const QList<Listing>& listings() const { return m_listings; }
    // Closes every open listing connection from the server's side.
    void closeListings();
    // Resets every open listing connection from the server's side.
    void resetListings();
    // Ends the connection with a reset instead of the orderly close.
    static void reset(QTcpSocket* socket);

    // The listing name in a complete record, or an empty string while it is incomplete.
    static QString nameOfRecord(const QByteArray& record, bool* complete = nullptr);

Q_SIGNALS:
    void listConnectionAccepted();
    // The list connection is about to be closed after its whole reply.
    void listReplyClosing();
    void listingAccepted();
    void listingDataReceived();
    void listingClosedByPeer();

private:
    void acceptList();
    void acceptListing();
    void sendNext(QTcpSocket* socket, qsizetype offset);
    QByteArray currentReply() const;

    QHostAddress m_address;
    QTcpServer m_listServer;
    QTcpServer m_listingServer;
    ListBehaviour m_behaviour;
    bool m_serveListings = false;
    bool m_verbose = false;
    int m_listConnections = 0;
    QByteArray m_listReceived;
    qint64 m_listSent = 0;
    QList<Listing> m_listings;
};

// A listening socket that never accepts and whose queue is already full, so that a connect to
// it stays in progress: the kernel drops the SYN and the client keeps retrying.
class StuckListener {
public:
    StuckListener() = default;
    ~StuckListener();
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;

    bool start(const QHostAddress& address, quint16 port);

private:
    // Socket handles of the system's own calls (a SOCKET on Windows), -1 when none.
    qintptr m_listener = -1;
    qintptr m_filler = -1;
};
