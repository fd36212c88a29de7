#pragma once
// The launcher's event-driven TCP client: connect, send, receive and close, with the events
// Connected, DataArrival, Closed and Error delivered from the window's event loop. Bytes in and
// out are one per character in Windows-1252.
#include <QObject>
#include <QString>

#include "text/CodePage.h"

#include <functional>
#include <optional>

class QTcpSocket;

class Winsock : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Connected, PeerClosed, Failed };

    explicit Winsock(QObject* parent = nullptr);
    ~Winsock() override;

    // Starts connecting and returns at once; the outcome is the Connected or the Error event.
    // Returns false, changing nothing, when the component has not been closed since its last use.
    bool Connect(const QString& host, quint16 port);
    // Appends a 16-bit integer, least significant byte first. False when not connected.
    bool SendData(quint16 value);
    // Appends the text, one byte per character, with no length and no terminator.
    bool SendData(const QString& text);
    // Appends the bytes as they are.
    bool SendData(const QByteArray& bytes);
    // Takes every byte received so far, one character per byte.
    QString GetData();
    // Closes the connection in whatever state; Connect may be called again afterwards.
    void Close();
    // The machine's IPv4 address in dotted form, or empty.
    QString LocalIP() const;

    State state() const { return m_state; }
    // Where LocalIP comes from; the machine's interfaces unless replaced (tests).
    void setLocalAddressSource(std::function<QString()> source) { m_localIP = std::move(source); }
    // The most the component buffers from the peer before the peer has to wait.
    void setReadBufferSize(qint64 bytes) { m_readBufferSize = bytes; }

Q_SIGNALS:
    void Connected();
    void DataArrival(qint32 bytesTotal);
    void Closed();
    void Error(qint16 number, const QString& description);

private:
    void onConnected(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onError(QTcpSocket* socket);
    void dropSocket();
    void watchForReset(QTcpSocket* socket);
    bool peerReset() const;
    void stopWatchingForReset();

    QTcpSocket* m_socket = nullptr;
    State m_state = State::Closed;
    qint64 m_readBufferSize = 64 * 1024;
    // Made at first use: the code page's tables are loaded only when bytes really flow.
    AnsiStreamDecoder m_decoder;
    std::function<QString()> m_localIP;
    qintptr m_resetWatch = -1; // a second descriptor of the connected socket
};
