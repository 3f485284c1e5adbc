#pragma once

#include "services/bridge_message.h"
#include "services/message_budget.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QTcpServer;
class QTimer;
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
    // Requests whose head is still being read; a newcomer past it pushes out the oldest, so
    // heads held open on purpose cannot keep everyone else out.
    qsizetype maxPendingRequests = 64;
    // Extensions connected at once; a newcomer past it takes the place of the one that has said
    // nothing for longest, once that one has been quiet for idleClientAfter.
    int maxClients = 32;
    std::chrono::milliseconds idleClientAfter{60'000};
    // Every client is pinged this often, and one that has not answered the last ping by the
    // next is gone (a peer that vanished without closing).
    std::chrono::milliseconds pingInterval{30'000};
    // Messages acted on per client: a burst, then so many a second. Past it, only the latest
    // tool and colour are kept and applied as the budget allows; the rest is dropped.
    int messagesPerSecond = 50;
    int messageBurst = 100;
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
    bool makeRoomForClient();
    void pingClients();
    void applyDeferred(QWebSocket* client);
    void dropIfNotReading(QWebSocket* client);
    bool isClient(const QWebSocket* client) const;
    bool removeClient(QWebSocket* client);
    void dropClientForError(QWebSocket* client, const QString& error);
    void onClientClosing(QWebSocket* client);
    void onClientError(QWebSocket* client, QAbstractSocket::SocketError error);
    void onClientDisconnected(QWebSocket* client);
    void handleMessage(QWebSocket* client, const QString& text);
    void dropUnmasked(QWebSocket* client);
    void send(QWebSocket* client, const QByteArray& json);

    QByteArray statusResponse(bool withBody) const;
    void closeServer();

    const quint16 m_port;
    BridgeLimits m_limits;
    BridgeCallbacks m_callbacks;

    QTcpServer* m_server = nullptr;
    QWebSocketServer* m_handshakes = nullptr;
    std::vector<QWebSocket*> m_clients; // in the order they connected
    struct ClientInfo {
        // The socket beneath: QWebSocket does not tell how much waits to be sent.
        QPointer<QTcpSocket> transport;
        qint64 lastMessageMs = 0;
        bool awaitingPong = false;
        MessageBudget budget{50, 100}; // replaced by the limits' own as the client arrives
        bool toldOfFlood = false;
        // Past the budget: the latest of each, applied as the budget allows.
        std::optional<BridgeMessage> deferredTool, deferredColor;
        QTimer* deferTimer = nullptr;
    };
    QHash<const QWebSocket*, ClientInfo> m_info;
    QElapsedTimer m_clock;
    QTimer* m_keepAlive = nullptr;
    QList<QPointer<QTcpSocket>> m_handshaking;
    QString m_lastHandshakeError;

    bool m_isRunning = false;
    bool m_starting = false;
    bool m_stopping = false;
    bool m_startAfterStop = false;
    QList<QTcpSocket*> m_pending;   // reading their request head, oldest first
    bool m_browserDrawMode = false; // reported to extensions; nothing here changes it
};

} // namespace inkvale
