#include "services/websocket_bridge_service.h"

#include "base/json_read.h"
#include "base/json_writer.h"
#include "base/log.h"
#include "services/bridge_message.h"
#include "services/bridge_request.h"
#include "services/http_request_head.h"
#include "services/websocket_mask_watch.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <utility>

namespace inkvale {

namespace {

using namespace std::chrono_literals;

// Qt closes a connection itself 3 s after its close frame when the peer never answers; this
// only guards against a connection that somehow outlives that.
constexpr auto clientCloseWait = 4s;

const QString headTimerName = QStringLiteral("inkvaleRequestHeadTimer");

constexpr QByteArrayView corsHeaders = "Access-Control-Allow-Origin: *\r\n"
                                       "Access-Control-Allow-Methods: GET, OPTIONS\r\n"
                                       "Access-Control-Allow-Headers: Content-Type, Authorization\r\n";

// Every plain answer closes its connection.
QByteArray httpResponse(QByteArrayView status, QByteArrayView headers, QByteArrayView body,
                        qsizetype contentLength) {
    QByteArray out;
    out.append("HTTP/1.1 ").append(status).append("\r\n");
    out.append(headers);
    out.append("Content-Length: ").append(QByteArray::number(contentLength)).append("\r\n");
    out.append("Connection: close\r\n\r\n");
    out.append(body);
    return out;
}

// Close codes that report a broken conversation rather than a goodbye. Qt closes with these when
// a client breaks the protocol (a frame or message over the limit, bad UTF-8, ...); a peer that
// closes with one of them reports a failure too.
bool isFailureCloseCode(QWebSocketProtocol::CloseCode code) {
    switch (code) {
    case QWebSocketProtocol::CloseCodeProtocolError:
    case QWebSocketProtocol::CloseCodeDatatypeNotSupported:
    case QWebSocketProtocol::CloseCodeWrongDatatype:
    case QWebSocketProtocol::CloseCodePolicyViolated:
    case QWebSocketProtocol::CloseCodeTooMuchData:
    case QWebSocketProtocol::CloseCodeMissingExtension:
    case QWebSocketProtocol::CloseCodeBadOperation:
    case QWebSocketProtocol::CloseCodeTlsHandshakeFailed:
        return true;
    default:
        return false;
    }
}

// Resumes once the connection has ended or is gone, or after the limit, whichever comes first.
// (Waiting on the socket's own signal would never resume if the socket were deleted.)
QCoro::Task<> closedOrGone(QWebSocket* client, std::chrono::milliseconds limit) {
    if (client->state() == QAbstractSocket::UnconnectedState)
        co_return;
    QTimer latch;
    latch.setSingleShot(true);
    const auto release = [&latch] { latch.start(0); };
    QObject::connect(client, &QWebSocket::disconnected, &latch, release);
    QObject::connect(client, &QObject::destroyed, &latch, release);
    latch.start(limit);
    co_await qCoro(&latch).waitForTimeout();
}

} // namespace

// Watches one connection's frames for the mask every client frame must carry. It is connected to
// the socket's readyRead before the WebSocket library is, so it sees each chunk before the
// library reads it; a second slot, connected after the library's, notes what the library left
// unread (the start of a header not yet whole), which the next chunk begins with.
class MaskGuard : public QObject {
public:
    explicit MaskGuard(QTcpSocket* socket) : QObject(socket), m_socket(socket) {
        setObjectName(name());
        QObject::connect(socket, &QTcpSocket::readyRead, this, &MaskGuard::beforeLibrary);
    }
    // Found by name: without a meta-object of its own, findChild cannot tell it by type.
    static MaskGuard* of(QTcpSocket* socket) {
        return socket
                   ? static_cast<MaskGuard*>(socket->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly))
                   : nullptr;
    }
    // From the end of the handshake on: what is buffered then is the first frame's start.
    void watch(std::function<void()> onUnmasked) {
        m_onUnmasked = std::move(onUnmasked);
        m_active = true;
        QObject::connect(m_socket, &QTcpSocket::readyRead, this,
                         [this] { m_seen = m_socket ? m_socket->bytesAvailable() : 0; });
    }

private:
    void beforeLibrary() {
        if (!m_active || !m_socket || m_watch.sawUnmaskedFrame())
            return;
        const QByteArray buffered = m_socket->peek(m_socket->bytesAvailable());
        if (buffered.size() > m_seen && !m_watch.feed(QByteArrayView(buffered).sliced(m_seen)) &&
            m_onUnmasked)
            m_onUnmasked();
        m_seen = buffered.size();
    }

    static QString name() { return QStringLiteral("inkvaleMaskGuard"); }

    QPointer<QTcpSocket> m_socket;
    WebSocketMaskWatch m_watch;
    std::function<void()> m_onUnmasked;
    qint64 m_seen = 0; // bytes at the buffer's front already fed to the watch
    bool m_active = false;
};

WebSocketBridgeService::WebSocketBridgeService(quint16 port, QObject* parent)
    : QObject(parent), m_port(port) {
    m_clock.start();
}

WebSocketBridgeService::~WebSocketBridgeService() {
    // Sockets announce their end while they are destroyed; none of that may reach this half-gone
    // object, so every connection is cut before the children go.
    for (QWebSocket* client : std::exchange(m_clients, {})) {
        client->disconnect(this);
        delete client;
    }
    closeServer();
}

void WebSocketBridgeService::setCallbacks(BridgeCallbacks callbacks) {
    m_callbacks = std::move(callbacks);
}

QCoro::Task<> WebSocketBridgeService::start() {
    if (m_stopping) {
        // Switched off and on again while connections were still closing: bind anew once the
        // stop is done, or the setting would say on while the bridge stayed off.
        m_startAfterStop = true;
        co_return;
    }
    if (m_isRunning || m_starting)
        co_return;
    m_starting = true;
    auto* server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, m_port)) {
        const QString error = server->errorString();
        delete server;
        m_starting = false;
        bridgeLog(QStringLiteral("Failed to start server: ") + error);
        m_isRunning = false;
        emit changed();
        co_return;
    }
    m_server = server;
    connect(m_server, &QTcpServer::newConnection, this, &WebSocketBridgeService::onNewConnection);
    connect(m_server, &QTcpServer::acceptError, this,
            [this] { bridgeLog(QStringLiteral("Server error: ") + m_server->errorString()); });

    m_keepAlive = new QTimer(this);
    connect(m_keepAlive, &QTimer::timeout, this, &WebSocketBridgeService::pingClients);
    m_keepAlive->start(m_limits.pingInterval);

    m_handshakes = new QWebSocketServer(QStringLiteral("Inkvale"), QWebSocketServer::NonSecureMode, this);
    connect(m_handshakes, &QWebSocketServer::newConnection, this, &WebSocketBridgeService::onHandshakesDone);
    connect(m_handshakes, &QWebSocketServer::serverError, this,
            [this] { m_lastHandshakeError = m_handshakes->errorString(); });

    m_starting = false;
    m_isRunning = true;
    emit changed();
    bridgeLog(QStringLiteral("Server started on ws://127.0.0.1:%1").arg(m_server->serverPort()));
}

QCoro::Task<> WebSocketBridgeService::stop() {
    if (m_stopping) {
        m_startAfterStop = false; // switched off again: the last word wins
        co_return;
    }
    if (!m_server)
        co_return;
    m_stopping = true;
    QPointer<WebSocketBridgeService> self(this);

    // Each connection leaves the set through its own end-of-connection handling, which writes
    // its "disconnected" line. All are asked at once and share one deadline, so a crowd of
    // clients that never answer holds the port for one wait, not one wait each.
    const std::vector<QPointer<QWebSocket>> clients(m_clients.begin(), m_clients.end());
    for (const QPointer<QWebSocket>& client : clients)
        client->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Inkvale stopped the bridge"));
    const QDeadlineTimer deadline(clientCloseWait);
    for (const QPointer<QWebSocket>& client : clients) {
        if (!client || !isClient(client))
            continue;
        co_await closedOrGone(client,
                              std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
        if (!self)
            co_return;
    }

    // Whatever did not end in time, or slipped in meanwhile, goes without a word.
    for (const ClientInfo& info : std::as_const(m_info))
        delete info.deferTimer;
    m_info.clear();
    for (QWebSocket* client : std::exchange(m_clients, {})) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
    closeServer();
    m_stopping = false;
    m_isRunning = false;
    emit changed();
    bridgeLog(QStringLiteral("Server stopped"));
    if (std::exchange(m_startAfterStop, false))
        co_await start();
}

void WebSocketBridgeService::dispose() {
    m_startAfterStop = false;
    // Listeners go first: stop() may finish at once, and nobody is to hear of it.
    disconnect(this, &WebSocketBridgeService::changed, nullptr, nullptr);
    // The task finishes on its own.
    (void)stop();
}

void WebSocketBridgeService::closeServer() {
    m_handshaking.clear();
    m_pending.clear();
    delete std::exchange(m_keepAlive, nullptr);
    m_lastHandshakeError.clear();
    if (m_handshakes) {
        m_handshakes->disconnect(this);
        m_handshakes->deleteLater();
        m_handshakes = nullptr;
    }
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        // Requests still being read or answered, and handshakes in progress, are cut off.
        for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
            socket->disconnect(this);
            socket->abort();
        }
        // Later, because this may run inside a signal of one of its sockets.
        m_server->deleteLater();
        m_server = nullptr;
    }
}

// --- HTTP ---

void WebSocketBridgeService::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_stopping) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Each waiting request holds a socket; a local program opening them without end must
        // not use up the descriptors the rest of Inkvale needs (its files among them). The one
        // that has kept us waiting longest makes room: an extension's head arrives at once, so
        // heads held open on purpose are the ones that go.
        while (!m_pending.isEmpty() && m_pending.size() >= m_limits.maxPendingRequests)
            dropPending(m_pending.constFirst());
        m_pending.append(socket);
        // The socket never buffers more than a head may be long, so a client that sends without
        // end costs no more than that.
        socket->setReadBufferSize(m_limits.maxRequestHeadBytes);
        auto* timer = new QTimer(socket);
        timer->setObjectName(headTimerName);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] { dropPending(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequestHead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropPending(socket); });
        timer->start(m_limits.requestHeadTimeout);
        if (socket->bytesAvailable() > 0)
            readRequestHead(socket);
    }
}

void WebSocketBridgeService::readRequestHead(QTcpSocket* socket) {
    // Peek only: an upgrade is handed over with its head still unread.
    const QByteArray buffered = socket->peek(m_limits.maxRequestHeadBytes);
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffered.size() >= m_limits.maxRequestHeadBytes)
            dropPending(socket);
        return;
    }
    const std::optional<HttpRequestHead> head = parseHttpRequestHead(QByteArrayView(buffered).first(end));
    if (!head) {
        dropPending(socket);
        return;
    }
    const BridgeRouting routing = routeBridgeRequest(*head);
    switch (routing.route) {
    case BridgeRoute::Preflight:
        answerAndClose(socket, httpResponse("200 OK", corsHeaders, {}, 0));
        break;
    case BridgeRoute::ForbiddenOrigin:
        answerAndClose(socket, httpResponse("403 Forbidden", {}, {}, 0));
        break;
    case BridgeRoute::FailedUpgrade:
        bridgeLog(QStringLiteral("Upgrade failed: ") + routing.problem);
        answerAndClose(socket, httpResponse("400 Bad Request", {}, {}, 0));
        break;
    case BridgeRoute::Upgrade:
        handOver(socket, end + 4);
        break;
    case BridgeRoute::Status:
        answerAndClose(socket, statusResponse(head->method != "HEAD"));
        break;
    }
}

QByteArray WebSocketBridgeService::statusResponse(bool withBody) const {
    JsonWriter w;
    w.beginObject();
    w.key(u"status");
    w.value(QStringView(u"ok"));
    w.key(u"app");
    w.value(QStringView(u"Inkvale"));
    w.key(u"browserDrawMode");
    w.value(m_browserDrawMode);
    w.key(u"connectedClients");
    w.value(static_cast<qint64>(connectedClients()));
    w.endObject();
    const QByteArray body = w.take();
    QByteArray headers(corsHeaders.toByteArray());
    headers.append("Content-Type: application/json; charset=utf-8\r\n");
    return httpResponse("200 OK", headers, withBody ? QByteArrayView(body) : QByteArrayView(), body.size());
}

void WebSocketBridgeService::leavePending(QTcpSocket* socket) {
    m_pending.removeOne(socket);
    socket->disconnect(this);
    delete socket->findChild<QTimer*>(headTimerName, Qt::FindDirectChildrenOnly);
}

void WebSocketBridgeService::dropPending(QTcpSocket* socket) {
    leavePending(socket);
    socket->abort();
    socket->deleteLater();
}

void WebSocketBridgeService::answerAndClose(QTcpSocket* socket, const QByteArray& response) {
    leavePending(socket);
    socket->setReadBufferSize(0);
    socket->readAll(); // the rest of the request (a body) is not wanted
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never takes the answer cannot keep the connection.
    QTimer::singleShot(m_limits.requestHeadTimeout, socket, [socket] { socket->abort(); });
    socket->write(response);
    socket->disconnectFromHost();
}

void WebSocketBridgeService::handOver(QTcpSocket* socket, qsizetype headSize) {
    leavePending(socket);
    // A client must wait for the handshake's answer before it sends frames. Bytes already here
    // would be read by the new connection before its size limits are set, so they are refused.
    if (socket->bytesAvailable() > headSize) {
        bridgeLog(QStringLiteral("Upgrade failed: data arrived before the handshake was answered"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Nothing more is read until acceptClient() has set the limits.
    socket->setReadBufferSize(headSize);
    new MaskGuard(socket); // before the WebSocket library connects to the socket
    m_handshaking.append(socket);
    connect(socket, &QTcpSocket::aboutToClose, this, [this, socket] { onHandshakeSocketClosing(socket); });
    m_handshakes->handleConnection(socket);
}

void WebSocketBridgeService::onHandshakeSocketClosing(QTcpSocket* socket) {
    // The WebSocket server closes a socket whose handshake it refuses.
    if (!m_handshaking.removeOne(socket))
        return;
    const QString error = std::exchange(m_lastHandshakeError, {});
    bridgeLog(QStringLiteral("Upgrade failed: ") +
              (error.isEmpty() ? QStringLiteral("the WebSocket handshake was refused") : error));
}

void WebSocketBridgeService::onHandshakesDone() {
    while (QWebSocket* client = m_handshakes->nextPendingConnection()) {
        // Find the socket it came from: every peer is on this machine, so address and port
        // single it out.
        QTcpSocket* transport = nullptr;
        for (qsizetype i = 0; i < m_handshaking.size(); ++i) {
            QTcpSocket* socket = m_handshaking[i];
            if (socket && socket->peerPort() == client->peerPort() &&
                socket->peerAddress() == client->peerAddress()) {
                disconnect(socket, &QTcpSocket::aboutToClose, this, nullptr);
                m_handshaking.removeAt(i);
                transport = socket;
                break;
            }
        }
        if (m_stopping) {
            client->abort();
            client->deleteLater();
            continue;
        }
        acceptClient(client, transport);
    }
}

// --- WebSocket clients ---

void WebSocketBridgeService::acceptClient(QWebSocket* client, QTcpSocket* transport) {
    if (connectedClients() >= m_limits.maxClients && !makeRoomForClient()) {
        bridgeLog(QStringLiteral("Client error: too many extensions connected"));
        client->abort();
        client->deleteLater();
        return;
    }
    client->setParent(this);
    client->setMaxAllowedIncomingFrameSize(m_limits.maxMessageBytes);
    client->setMaxAllowedIncomingMessageSize(m_limits.maxMessageBytes);
    client->setReadBufferSize(0);
    m_clients.push_back(client);
    m_info.insert(client,
                  ClientInfo{.transport = transport,
                             .lastMessageMs = m_clock.elapsed(),
                             .budget = MessageBudget(m_limits.messagesPerSecond, m_limits.messageBurst)});
    connect(client, &QWebSocket::pong, this, [this, client] {
        if (auto it = m_info.find(client); it != m_info.end())
            it->awaitingPong = false;
    });

    connect(client, &QWebSocket::textMessageReceived, this,
            [this, client](const QString& text) { handleMessage(client, text); });
    connect(client, &QWebSocket::binaryMessageReceived, this, [this, client](const QByteArray&) {
        if (isClient(client))
            bridgeLog(QStringLiteral("Message parse error: binary messages are not accepted"));
    });
    connect(client, &QWebSocket::aboutToClose, this, [this, client] { onClientClosing(client); });
    connect(client, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, client](QAbstractSocket::SocketError error) { onClientError(client, error); });
    connect(client, &QWebSocket::disconnected, this, [this, client] { onClientDisconnected(client); });
    if (MaskGuard* guard = MaskGuard::of(transport))
        guard->watch([this, client] { dropUnmasked(client); });
    if (transport) {
        // Qt answers a WebSocket ping itself, without us: looking after every read (our slot
        // runs after Qt's, which was connected first) catches those replies too.
        connect(transport, &QTcpSocket::readyRead, this, [this, client] { dropIfNotReading(client); });
    }

    emit changed();
    bridgeLog(QStringLiteral("Extension connected. Total: %1").arg(connectedClients()));
    send(client, encodeBridgeGreeting(m_browserDrawMode));
}

bool WebSocketBridgeService::isClient(const QWebSocket* client) const {
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

bool WebSocketBridgeService::removeClient(QWebSocket* client) {
    const auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end())
        return false;
    m_clients.erase(it);
    if (auto info = m_info.find(client); info != m_info.end()) {
        delete info->deferTimer;
        m_info.erase(info);
    }
    return true;
}

void WebSocketBridgeService::dropIfNotReading(QWebSocket* client) {
    // Every reply waits in the socket's buffer until the client takes it; a client that sends
    // and never reads would otherwise grow that buffer without end.
    const auto info = m_info.constFind(client);
    const QTcpSocket* transport = info != m_info.constEnd() ? info->transport.data() : nullptr;
    if (transport && transport->bytesToWrite() > m_limits.maxUnsentBytes)
        dropClientForError(
            client, QStringLiteral("more than %1 bytes are waiting for a client that does not read them")
                        .arg(m_limits.maxUnsentBytes));
}

void WebSocketBridgeService::dropClientForError(QWebSocket* client, const QString& error) {
    if (!removeClient(client))
        return;
    bridgeLog(QStringLiteral("Client error: ") + error);
    emit changed();
    // Cut it off on the next turn rather than waiting for its side of the close: it may keep
    // sending. (Not now: Qt is still inside the call that reported the error.)
    QMetaObject::invokeMethod(
        client, [client] { client->abort(); }, Qt::QueuedConnection);
}

void WebSocketBridgeService::onClientClosing(QWebSocket* client) {
    if (isFailureCloseCode(client->closeCode())) {
        const QString reason = logSafe(client->closeReason()); // the client's own words
        dropClientForError(client, reason.isEmpty()
                                       ? QStringLiteral("closed with code %1").arg(int(client->closeCode()))
                                       : reason);
    }
}

void WebSocketBridgeService::onClientError(QWebSocket* client, QAbstractSocket::SocketError error) {
    // The peer hanging up is how a connection normally ends; "disconnected" reports it.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    dropClientForError(client, client->errorString());
}

void WebSocketBridgeService::onClientDisconnected(QWebSocket* client) {
    if (removeClient(client)) {
        emit changed();
        bridgeLog(QStringLiteral("Extension disconnected. Total: %1").arg(connectedClients()));
    }
    client->deleteLater();
}

void WebSocketBridgeService::send(QWebSocket* client, const QByteArray& json) {
    const qint64 written = client->sendTextMessage(QString::fromUtf8(json));
    if (written == json.size()) {
        dropIfNotReading(client);
        return;
    }
    bridgeLog(QStringLiteral("Send error: ") + (client->state() != QAbstractSocket::ConnectedState
                                                    ? QStringLiteral("the connection is not open")
                                                    : client->errorString()));
}

bool WebSocketBridgeService::makeRoomForClient() {
    const qint64 now = m_clock.elapsed();
    QWebSocket* quietest = nullptr;
    qint64 quietSince = now;
    for (QWebSocket* client : m_clients) {
        const qint64 last = m_info.value(client).lastMessageMs;
        if (last < quietSince) {
            quietest = client;
            quietSince = last;
        }
    }
    if (!quietest || now - quietSince < m_limits.idleClientAfter.count())
        return false;
    dropClientForError(quietest,
                       QStringLiteral("closed an extension quiet for %1 s to make room for a new one")
                           .arg((now - quietSince) / 1000));
    return true;
}

void WebSocketBridgeService::pingClients() {
    const std::vector<QWebSocket*> clients = m_clients;
    for (QWebSocket* client : clients) {
        const auto it = m_info.find(client);
        if (it == m_info.end())
            continue;
        if (it->awaitingPong) {
            dropClientForError(client, QStringLiteral("no answer to a ping within %1 s")
                                           .arg(m_limits.pingInterval.count() / 1000.0));
            continue;
        }
        it->awaitingPong = true;
        client->ping();
    }
}

void WebSocketBridgeService::dropUnmasked(QWebSocket* client) {
    if (!removeClient(client))
        return;
    bridgeLog(QStringLiteral("Client error: a frame came without the mask every client frame must carry"));
    emit changed();
    // Nothing it sent is acted on from here (it is no client any more); the close says why.
    QMetaObject::invokeMethod(
        client,
        [client] {
            client->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("unmasked frame"));
            QTimer::singleShot(clientCloseWait, client, [client] { client->abort(); });
        },
        Qt::QueuedConnection);
}

void WebSocketBridgeService::applyDeferred(QWebSocket* client) {
    const auto it = m_info.find(client);
    if (it == m_info.end())
        return;
    const qint64 now = m_clock.elapsed();
    std::optional<BridgeMessage> messages[] = {std::exchange(it->deferredTool, std::nullopt),
                                               std::exchange(it->deferredColor, std::nullopt)};
    for (std::optional<BridgeMessage>& message : messages) {
        if (!message)
            continue;
        if (!it->budget.take(now)) {
            (message->type == BridgeMessageType::ToolChange ? it->deferredTool : it->deferredColor) =
                std::move(message);
            continue;
        }
        // A copy: a callback may replace the callbacks while it runs.
        actOnBridgeMessage(*message, BridgeCallbacks(m_callbacks));
        if (!isClient(client))
            return;
    }
    const auto again = m_info.find(client);
    if (again != m_info.end() && (again->deferredTool || again->deferredColor))
        again->deferTimer->start(int(std::max<qint64>(1, again->budget.msUntilNext(m_clock.elapsed()))));
}

void WebSocketBridgeService::handleMessage(QWebSocket* client, const QString& text) {
    const auto info = m_info.find(client);
    if (info == m_info.end() || !isClient(client))
        return;
    const qint64 now = m_clock.elapsed();
    info->lastMessageMs = now;
    const bool withinBudget = info->budget.take(now);
    if (!withinBudget && !info->toldOfFlood) {
        info->toldOfFlood = true;
        bridgeLog(QStringLiteral("Too many messages from one extension: acting on %1 a second, keeping only "
                                 "the latest tool and colour of the rest")
                      .arg(m_limits.messagesPerSecond));
    }
    BridgeMessage message;
    try {
        message = decodeBridgeMessage(text);
    } catch (const JsonReadError& e) {
        bridgeLog(QStringLiteral("Message parse error: ") + QString::fromUtf8(e.what()));
        return;
    }
    const bool coalesced =
        message.type == BridgeMessageType::ToolChange || message.type == BridgeMessageType::ColorChange;
    std::optional<BridgeMessage>& deferred =
        message.type == BridgeMessageType::ToolChange ? info->deferredTool : info->deferredColor;
    if (!withinBudget) {
        if (!coalesced)
            return;
        deferred = std::move(message);
        if (!info->deferTimer) {
            info->deferTimer = new QTimer(this);
            info->deferTimer->setSingleShot(true);
            connect(info->deferTimer, &QTimer::timeout, this, [this, client] { applyDeferred(client); });
        }
        if (!info->deferTimer->isActive())
            info->deferTimer->start(int(std::max<qint64>(1, info->budget.msUntilNext(now))));
        return;
    }
    if (coalesced)
        deferred.reset(); // this one is newer
    if (message.type == BridgeMessageType::Ping) {
        send(client, encodeBridgePong());
        return;
    }
    // A copy: a callback may replace the callbacks while it runs.
    actOnBridgeMessage(message, BridgeCallbacks(m_callbacks));
}

} // namespace inkvale
