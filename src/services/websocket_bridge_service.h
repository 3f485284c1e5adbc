#pragma once

#include "services/bridge_message.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace inkvale {

// How much any one connection may send before it is dropped. The extension's messages are a few
// hundred bytes; the limits only keep a broken or hostile local client from stalling the
// program or filling its memory.
struct BridgeLimits {
    qsizetype maxRequestHeadBytes = 16 * 1024; // request line and fields, blank line included
    std::chrono::milliseconds requestHeadTimeout{10'000};
    quint64 maxMessageBytes = 1024 * 1024; // one WebSocket frame, and one whole message
    qint64 maxUnsentBytes = 1024 * 1024;   // replies waiting for a client that does not read them
    qsizetype maxPendingRequests = 64;     // requests whose head is still being read
    int maxClients = 32;                   // extensions connected at once
};

// The browser extension's bridge: a small HTTP server on the loop-back interface that answers
// status requests and upgrades extensions to WebSocket connections, then turns their JSON
// messages into the owner's callbacks. It only parses and dispatches.
//
// Our QTcpServer reads each request head itself (peeking, so nothing is consumed); plain
// requests are answered here and closed, WebSocket upgrades are handed, socket and unread head
// and all, to a QWebSocketServer that never listens on its own.
class WebSocketBridgeService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 9876;

    explicit WebSocketBridgeService(quint16 port = defaultPort, QObject* parent = nullptr);
    ~WebSocketBridgeService() override;

    // Binds 127.0.0.1 and listens. A failure is logged and leaves the bridge stopped; nothing
    // is ever thrown to the caller. Does nothing while running or while a start is under way.
    QCoro::Task<> start();
    // Closes every extension's connection (waiting for each), then the server.
    QCoro::Task<> stop();
    // Starts stop() without waiting and drops every listener of changed().
    void dispose();

    bool isRunning() const { return m_isRunning; }
    int connectedClients() const { return static_cast<int>(m_clients.size()); }
    bool browserDrawMode() const { return m_browserDrawMode; }

    // Replaces all callbacks at once.
    void setCallbacks(BridgeCallbacks callbacks);
    // For connections accepted from now on.
    void setLimits(BridgeLimits limits) { m_limits = limits; }

signals:
    // After every change of isRunning or connectedClients.
    void changed();

private:
    void onNewConnection();
    void readRequestHead(QTcpSocket* socket);
    void dropPending(QTcpSocket* socket);
    void leavePending(QTcpSocket* socket);
    void answerAndClose(QTcpSocket* socket, const QByteArray& response);
    void handOver(QTcpSocket* socket, qsizetype headSize);
    void onHandshakeSocketClosing(QTcpSocket* socket);
    void onHandshakesDone();

    void acceptClient(QWebSocket* client, QTcpSocket* transport);
    void dropIfNotReading(QWebSocket* client);
    bool isClient(const QWebSocket* client) const;
    bool removeClient(QWebSocket* client);
    void dropClientForError(QWebSocket* client, const QString& error);
    void onClientClosing(QWebSocket* client);
    void onClientError(QWebSocket* client, QAbstractSocket::SocketError error);
    void onClientDisconnected(QWebSocket* client);
    void handleMessage(QWebSocket* client, const QString& text);
    void send(QWebSocket* client, const QByteArray& json);

    QByteArray statusResponse(bool withBody) const;
    void closeServer();

    const quint16 m_port;
    BridgeLimits m_limits;
    BridgeCallbacks m_callbacks;

    QTcpServer* m_server = nullptr;
    QWebSocketServer* m_handshakes = nullptr;
    std::vector<QWebSocket*> m_clients; // in the order they connected
    // The socket beneath each client: QWebSocket does not tell how much waits to be sent.
    QHash<const QWebSocket*, QPointer<QTcpSocket>> m_transports;
    QList<QPointer<QTcpSocket>> m_handshaking;
    QString m_lastHandshakeError;

    bool m_isRunning = false;
    bool m_starting = false;
    bool m_stopping = false;
    bool m_startAfterStop = false;
    QSet<QTcpSocket*> m_pending;    // reading their request head
    bool m_browserDrawMode = false; // reported to extensions; nothing here changes it
};

} // namespace inkvale
