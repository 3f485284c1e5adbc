#include "services/websocket_bridge_service.h"

#include "base/log.h"
#include "support/log_capture.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace inkvale {
namespace {

using namespace std::chrono_literals;

// Away from the real port, so a running Inkvale never gets in the way.
constexpr quint16 testPort = 39876;

// Compared character for character with the first message an extension receives, so key order and
// the form 3.0 matter as much as the values.
const QString initText = QStringLiteral(
    R"({"type":"init","browserDrawMode":false,"tool":"freehand","color":4294901760,"strokeWidth":3.0})");
const QString pongText = QStringLiteral(R"({"type":"pong"})");

// Each extra field must bring its own line ending, because the blank line that ends the head is
// appended straight after it. With no extra fields the request has no Origin.
QByteArray upgradeRequest(const QByteArray& extraFields = {}) {
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           extraFields + "\r\n";
}

// Sends raw bytes and collects everything the server sends until it closes the connection.
QByteArray exchange(const QByteArray& request, quint16 port = testPort) {
    // Three outcomes stay distinct: an empty result means the server closed without answering,
    // while the two texts in parentheses mean that it could not be reached or was still connected
    // after five seconds.
    QTcpSocket socket;
    // The blocking wait works even if the bridge has not run yet, since the system completes the
    // TCP connection for a listening port before the program accepts it.
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return "(no connection)";
    socket.write(request);
    QByteArray received;
    const bool closed = QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    // Picks up bytes that are still buffered once the socket is disconnected.
    received += socket.readAll();
    return closed ? received : "(still open)";
}

// An HTTP answer cut into the parts the tests compare. It stays empty when the raw bytes hold no
// complete head, so a failed exchange shows up as a wrong status line.
struct Response {
    QByteArray statusLine;
    QList<QByteArray> fields;
    QByteArray body;
};

Response split(const QByteArray& raw) {
    Response r;
    // The head ends at the first blank line. For "HTTP/1.1 200 OK", "Connection: close" and the
    // body "{}", end is 34 and the body starts at 38, after the four line-ending bytes.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    // Splitting at the line feed leaves a carriage return on every line but the last, which the
    // trimming removes. The fields keep their order, so a test can compare the whole list.
    QList<QByteArray> lines = raw.first(end).split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    r.statusLine = lines.takeFirst();
    r.fields = lines;
    r.body = raw.sliced(end + 4);
    return r;
}

// A browser extension, as seen from the wire.
struct Extension {
    explicit Extension(const QString& origin = QStringLiteral("chrome-extension://inkvaletest"))
        : socket(origin) {
        // Messages are kept in order of arrival and never cleared, so a test can check the
        // complete conversation, including that nothing extra came.
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { received.append(text); });
    }
    // Connects and waits for the greeting.
    bool open() {
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(testPort)));
        // Any first message ends the wait, so this suits one connection per object: on a second
        // call the old greeting would satisfy it at once.
        return QTest::qWaitFor([this] { return !received.isEmpty(); }, 5000);
    }
    // Sends a ping and waits for its pong: everything sent before has been handled by then.
    bool roundTrip() {
        // Counting from the present number of pongs keeps an earlier pong from ending the wait too
        // soon.
        const qsizetype before = received.count(pongText);
        socket.sendTextMessage(QStringLiteral(R"({"type":"ping"})"));
        return QTest::qWaitFor([&] { return received.count(pongText) > before; }, 5000);
    }
    bool waitClosed() {
        // Also true for a socket that was never opened, so open it before relying on this.
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }

    QWebSocket socket;
    QStringList received;
};

// Each test gets a fresh bridge, but on the same port, so these tests cannot run side by side in
// several processes. Stopping in TearDown frees the port for the next one.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QCoro::waitFor(bridge.start());
        ASSERT_TRUE(bridge.isRunning());
    }
    void TearDown() override { QCoro::waitFor(bridge.stop()); }

    bool waitForClients(int n) {
        // Polls the bridge's own count, because a client can see its connection change before the
        // bridge has taken note of it, or the other way round.
        return QTest::qWaitFor([&] { return bridge.connectedClients() == n; }, 5000);
    }
    // Pass the line count taken before the action. The result holds just what was logged after it.
    QStringList linesSince(qsizetype start) const { return logs.lines().mid(start); }

    // Declared before the bridge and therefore destroyed after it, so the capture is still in
    // place while the bridge is torn down.
    test::LogCapture logs;
    WebSocketBridgeService bridge{testPort};
};

TEST_F(BridgeTest, AnswersStatusOnAnyPathAndPreflights) {
    const QByteArray cors[] = {"Access-Control-Allow-Origin: *", "Access-Control-Allow-Methods: GET, OPTIONS",
                               "Access-Control-Allow-Headers: Content-Type, Authorization"};

    // The status request itself is not an extension, which is why the count in the body is still
    // 0.
    const Response status = split(exchange("GET /any/path?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(status.statusLine, "HTTP/1.1 200 OK");
    for (const QByteArray& field : cors)
        EXPECT_TRUE(status.fields.contains(field)) << field.constData();
    EXPECT_TRUE(status.fields.contains("Content-Type: application/json; charset=utf-8"));
    EXPECT_TRUE(status.fields.contains("Connection: close"));
    EXPECT_EQ(status.body, R"({"status":"ok","app":"Inkvale","browserDrawMode":false,"connectedClients":0})");

    Extension extension;
    ASSERT_TRUE(extension.open());
    // Neither the method nor the path changes the answer, and the open extension now raises the
    // count to 1.
    EXPECT_EQ(split(exchange("POST /other HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}")).body,
              R"({"status":"ok","app":"Inkvale","browserDrawMode":false,"connectedClients":1})");

    const Response preflight = split(exchange("OPTIONS /whatever HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(preflight.statusLine, "HTTP/1.1 200 OK");
    // Comparing the whole list fixes the order of the fields and rules out additional ones, such
    // as a content type.
    EXPECT_EQ(preflight.fields,
              (QList<QByteArray>{cors[0], cors[1], cors[2], "Content-Length: 0", "Connection: close"}));
    EXPECT_EQ(preflight.body, "");
}

TEST_F(BridgeTest, UpgradesOnlyExtensionsAndClientsWithoutOrigin) {
    struct Row {
        QByteArray origin; // empty: no Origin field
        bool upgraded;
    };
    const Row rows[] = {{{}, true},
                        {"chrome-extension://x", true},
                        {"moz-extension://y", true},
                        {"https://evil.example", false},
                        {"null", false}};
    // Holds the accepted sockets open, so the expected client count is simply its size: 1, 2 and 3
    // after the first three rows, and still 3 after both refusals.
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.origin.constData());
        // Written by hand so that the Origin field can be left out altogether for the empty row.
        const QByteArray request =
            upgradeRequest(row.origin.isEmpty() ? QByteArray() : "Origin: " + row.origin + "\r\n");
        if (!row.upgraded) {
            const Response r = split(exchange(request));
            EXPECT_EQ(r.statusLine, "HTTP/1.1 403 Forbidden");
            EXPECT_EQ(r.body, "");
            EXPECT_EQ(bridge.connectedClients(), int(open.size()));
            continue;
        }
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, testPort);
        ASSERT_TRUE(socket->waitForConnected(2000));
        socket->write(request);
        QByteArray answer;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            answer += socket->readAll();
            return answer.contains("\r\n\r\n");
        }));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 101")) << answer.constData();
        // Without this the socket would be destroyed at the end of the pass, and the bridge would
        // lose the client just counted.
        open.push_back(std::move(socket));
        EXPECT_TRUE(waitForClients(int(open.size())));
    }
}

TEST_F(BridgeTest, GreetsEachExtensionAndAnswersPingsToTheSenderOnly) {
    QSignalSpy changed(&bridge, &WebSocketBridgeService::changed);
    Extension a;
    Extension b;
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    EXPECT_EQ(bridge.connectedClients(), 2);
    // One signal for each connection; the close further down adds the third.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(logs.lines().contains("[WebSocketBridge] Extension connected. Total: 1"));
    EXPECT_TRUE(logs.lines().contains("[WebSocketBridge] Extension connected. Total: 2"));

    ASSERT_TRUE(a.roundTrip());
    // Had a's pong gone to b as well, it would have reached b before b's own.
    ASSERT_TRUE(b.roundTrip());
    // Exact equality also shows that the greeting comes first and is sent once.
    EXPECT_EQ(a.received, (QStringList{initText, pongText}));
    EXPECT_EQ(b.received, (QStringList{initText, pongText}));

    a.socket.close();
    ASSERT_TRUE(waitForClients(1));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(logs.lines().last(), "[WebSocketBridge] Extension disconnected. Total: 1");
    EXPECT_TRUE(b.roundTrip());
}

TEST_F(BridgeTest, LogsEachMessageBeforeItsCallback) {
    // Callbacks write into the same log as the bridge, so the order of the captured lines shows
    // that the bridge logs first and calls back second.
    const auto note = [](const QString& what) { logLine(QStringLiteral("callback ") + what); };
    bridge.setCallbacks({
        .onToolChange = [&](const QString& tool) { note("tool " + tool); },
        .onColorChange = [&](qint64 color) { note(QStringLiteral("color %1").arg(color)); },
        .onUndo = [&] { note("undo"); },
        .onRedo = [&] { note("redo"); },
        .onClear = [&] { note("clear"); },
        .onOpenSettings = [&] { note("openSettings"); },
    });
    Extension extension;
    ASSERT_TRUE(extension.open());

    const QString prefix = QStringLiteral("[WebSocketBridge] ");
    struct Row {
        QString message;
        QStringList lines;
    };
    // Each row pairs one message with all the lines it may cause. Absent keys are logged as null,
    // type names are case-sensitive, and the colour 4278190335 lies beyond a signed 32-bit
    // integer, so it must travel as 64 bits.
    const Row rows[] = {
        {R"({"type":"pageInfo","url":"https://example.com/a","scrollY":120})",
         {prefix + "Page info: https://example.com/a scroll: 120"}},
        {R"({"type":"pageInfo"})", {prefix + "Page info: null scroll: null"}},
        {R"({"type":"browserFocus","focused":false})", {prefix + "browserFocus: false"}},
        {R"({"type":"extensionReady"})", {prefix + "Extension reports ready"}},
        {R"({"type":"toolChange","tool":"laserPointer"})",
         {prefix + "Tool changed from extension: laserPointer", "callback tool laserPointer"}},
        {R"({"type":"colorChange","color":4278190335})",
         {prefix + "Color changed from extension: 4278190335", "callback color 4278190335"}},
        {R"({"type":"undo"})", {prefix + "Undo from extension", "callback undo"}},
        {R"({"type":"redo"})", {prefix + "Redo from extension", "callback redo"}},
        {R"({"type":"clear"})", {prefix + "Clear from extension", "callback clear"}},
        {R"({"type":"openSettings"})", {prefix + "Open settings from extension", "callback openSettings"}},
        {R"({"type":"Undo"})", {prefix + "Unknown message type: Undo"}},
        {R"({"url":"https://example.com"})", {prefix + "Unknown message type: null"}},
        // Malformed messages are reported and the connection stays.
        {"not json", {prefix + "Message parse error: illegal value"}},
        {"[1,2]", {prefix + "Message parse error: the message is not a JSON object"}},
        {R"({"type":"colorChange","color":"red"})",
         {prefix + "Message parse error: key \"color\" is not an integer"}},
        {R"({"type":"colorChange","color":1.5})",
         {prefix + "Message parse error: key \"color\" is not an integer"}},
        {R"({"type":"browserFocus","focused":"yes"})",
         {prefix + "Message parse error: key \"focused\" is not a boolean"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message.toStdString());
        const qsizetype start = logs.lines().size();
        extension.socket.sendTextMessage(row.message);
        // The pong proves that the message before it has been handled. The ping adds no log line
        // of its own, or the exact comparison below would fail.
        ASSERT_TRUE(extension.roundTrip());
        EXPECT_EQ(linesSince(start), row.lines);
    }

    qsizetype start = logs.lines().size();
    extension.socket.sendBinaryMessage(R"({"type":"undo"})");
    ASSERT_TRUE(extension.roundTrip());
    EXPECT_EQ(linesSince(start),
              QStringList{prefix + "Message parse error: binary messages are not accepted"});

    // Without callbacks a message only writes its line.
    bridge.setCallbacks({});
    start = logs.lines().size();
    extension.socket.sendTextMessage(R"({"type":"undo"})");
    ASSERT_TRUE(extension.roundTrip());
    EXPECT_EQ(linesSince(start), QStringList{prefix + "Undo from extension"});
    EXPECT_EQ(bridge.connectedClients(), 1);
}

TEST_F(BridgeTest, DropsBadClientsWhileOthersKeepWorking) {
    // Short head limits keep the test quick; messages keep the real limit of 1 MiB.
    BridgeLimits limits;
    // The padded request below carries 8192 bytes in one field, twice this limit, and the
    // unfinished one runs into the 300 ms timeout, well inside the five seconds that exchange
    // waits.
    limits.maxRequestHeadBytes = 4096;
    limits.requestHeadTimeout = 300ms;
    bridge.setLimits(limits);
    Extension good;
    ASSERT_TRUE(good.open());

    // Dropped without an answer or a log line.
    qsizetype start = logs.lines().size();
    // This head does end with a blank line, so it is turned away for its content and not for its
    // length or for taking too long.
    EXPECT_EQ(exchange("\x16\x03\x01 not http at all\r\n\r\n"), "");
    EXPECT_EQ(exchange("GET / HTTP/1.1\r\nX-Pad: " + QByteArray(8192, 'a')), "") << "head too long";
    EXPECT_EQ(exchange("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"), "") << "head never ends";
    EXPECT_EQ(linesSince(start), QStringList());

    start = logs.lines().size();
    // Replacing "Version: 13" alters only the WebSocket version field. Unlike the requests above,
    // this one is understood well enough to earn both an answer and a log line.
    EXPECT_EQ(
        split(exchange(upgradeRequest("Sec-WebSocket-Protocol: x\r\n").replace("Version: 13", "Version: 8")))
            .statusLine,
        "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(linesSince(start),
              QStringList{"[WebSocketBridge] Upgrade failed: unsupported WebSocket version 8"});
    start = logs.lines().size();
    // The extra bytes form a short text frame sent along with the request. A client has to wait
    // for the handshake answer first, so the connection ends without one.
    EXPECT_EQ(exchange(upgradeRequest() + "\x81\x05hello"), "");
    EXPECT_EQ(
        linesSince(start),
        QStringList{"[WebSocketBridge] Upgrade failed: data arrived before the handshake was answered"});

    {
        QTcpSocket half;
        half.connectToHost(QHostAddress::LocalHost, testPort);
        ASSERT_TRUE(half.waitForConnected(2000));
        half.write("GET / HT");
        // Writing only fills a buffer; this hands the bytes to the system before the socket is
        // destroyed at the end of the block.
        ASSERT_TRUE(half.waitForBytesWritten(2000));
    } // leaves mid-head

    // One frame of 4 MiB, and 3 MiB in frames of 512 KiB: each drops only its own sender.
    for (const quint64 frameSize : {quint64(8) << 20, quint64(512) << 10}) {
        SCOPED_TRACE(frameSize);
        start = logs.lines().size();
        Extension greedy;
        greedy.socket.setOutgoingFrameSize(frameSize);
        ASSERT_TRUE(greedy.open());
        greedy.socket.sendTextMessage(QString(frameSize > (1 << 20) ? 4 << 20 : 3 << 20, u'x'));
        ASSERT_TRUE(greedy.waitClosed());
        ASSERT_TRUE(waitForClients(1));
        const QStringList lines = linesSince(start);
        // A client dropped for an error gets the error line alone, with no "disconnected" line
        // beside it.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "[WebSocketBridge] Extension connected. Total: 2");
        EXPECT_TRUE(lines[1].startsWith("[WebSocketBridge] Client error: ")) << lines[1].toStdString();
    }

    EXPECT_TRUE(good.roundTrip());
    // Nothing is left behind: the good extension's connection is the only socket still held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bridge.findChildren<QTcpSocket*>().size() == 1; }, 5000))
        << bridge.findChildren<QTcpSocket*>().size();
}

// A client that asks and never reads the answers: everything the bridge owes it piles up in
// the program until the client is cut off. Qt answers WebSocket pings by itself, and those
// answers count too.
TEST_F(BridgeTest, DropsAClientThatNeverReadsWhatItIsSent) {
    // Far past the message budget, which would otherwise answer too few pings to fill anything.
    bridge.setLimits(BridgeLimits{.messagesPerSecond = 10'000'000, .messageBurst = 10'000'000});
    Extension good;
    ASSERT_TRUE(good.open());

    // Masked client frames; a zero key leaves the payload as it is.
    const auto maskedFrame = [](char opcode, const QByteArray& payload) {
        return QByteArray(1, char(0x80 | opcode)) + char(0x80 | payload.size()) + QByteArray(4, '\0') +
               payload;
    };
    const struct {
        const char* name;
        QByteArray frame;
    } floods[] = {
        {"the extension's ping message", maskedFrame(0x1, R"({"type":"ping"})")},
        {"the WebSocket ping frame", maskedFrame(0x9, QByteArray(125, 'p'))},
    };
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.name);
        QTcpSocket flooder;
        flooder.connectToHost(QHostAddress::LocalHost, testPort);
        ASSERT_TRUE(flooder.waitForConnected(2000));
        flooder.write(upgradeRequest());
        ASSERT_TRUE(QTest::qWaitFor([&] { return flooder.peek(4096).contains("\r\n\r\n"); }));
        EXPECT_TRUE(flooder.peek(4096).startsWith("HTTP/1.1 101"));
        ASSERT_TRUE(waitForClients(2));
        flooder.setReadBufferSize(1); // from here on nothing more is read

        const QByteArray burst = flood.frame.repeated(512 * 1024 / flood.frame.size());
        const qsizetype start = logs.lines().size();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (flooder.state() == QAbstractSocket::ConnectedState &&
                    flooder.bytesToWrite() < burst.size())
                    flooder.write(burst);
                return bridge.connectedClients() == 1;
            },
            15'000))
            << "the bridge keeps everything it owes a client that never reads";
        const QStringList lines = linesSince(start);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), "[WebSocketBridge] Client error: more than 1048576 bytes are waiting for a "
                                 "client that does not read them");
        EXPECT_TRUE(good.roundTrip()) << "the other extension goes on";
    }
}

TEST_F(BridgeTest, StopClosesEveryConnectionAndStartBindsAnew) {
    Extension a;
    Extension b;
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    // Created after both extensions have connected, so their two signals are not part of the
    // counts below.
    QSignalSpy changed(&bridge, &WebSocketBridgeService::changed);
    const qsizetype start = logs.lines().size();

    QCoro::waitFor(bridge.stop());
    EXPECT_FALSE(bridge.isRunning());
    EXPECT_EQ(bridge.connectedClients(), 0);
    // Matches the three log lines below: two extensions gone and the server stopped.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(linesSince(start), (QStringList{"[WebSocketBridge] Extension disconnected. Total: 1",
                                              "[WebSocketBridge] Extension disconnected. Total: 0",
                                              "[WebSocketBridge] Server stopped"}));
    EXPECT_TRUE(a.waitClosed());
    EXPECT_TRUE(b.waitClosed());
    // Checks the port itself and not just the bridge's flag.
    EXPECT_EQ(exchange("GET / HTTP/1.1\r\n\r\n"), "(no connection)");

    QCoro::waitFor(bridge.start());
    QCoro::waitFor(bridge.start()); // already running: nothing happens
    EXPECT_TRUE(bridge.isRunning());
    // One more signal for two calls to start, so the second call, made while running, is silent.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(logs.lines().last(), "[WebSocketBridge] Server started on ws://127.0.0.1:39876");
    // One line comes from SetUp and one from the restart.
    EXPECT_EQ(logs.lines().count("[WebSocketBridge] Server started on ws://127.0.0.1:39876"), 2);
    EXPECT_EQ(split(exchange("GET / HTTP/1.1\r\n\r\n")).statusLine, "HTTP/1.1 200 OK");
    Extension c;
    EXPECT_TRUE(c.open());
}

TEST(BridgeStart, FailsQuietlyWhenThePortIsTaken) {
    test::LogCapture logs;
    QTcpServer other;
    // Occupies the port first. It differs from the fixture's port so that this test does not
    // depend on when that one is released.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, testPort + 1));
    WebSocketBridgeService bridge(testPort + 1);
    QSignalSpy changed(&bridge, &WebSocketBridgeService::changed);

    QCoro::waitFor(bridge.start());
    EXPECT_FALSE(bridge.isRunning());
    // Even a failed start signals once, so listeners learn that the attempt is over.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(logs.lines().size(), 1);
    EXPECT_TRUE(logs.lines()[0].startsWith("[WebSocketBridge] Failed to start server: "));
    // A line longer than the bare prefix means that a reason follows it.
    EXPECT_GT(logs.lines()[0].size(), QStringLiteral("[WebSocketBridge] Failed to start server: ").size());

    // Stopping a bridge that never ran has nothing to do.
    QCoro::waitFor(bridge.stop());
    EXPECT_EQ(logs.lines().size(), 1);
}

TEST(BridgeDispose, StopsAndForgetsItsListeners) {
    test::LogCapture logs;
    WebSocketBridgeService bridge(testPort + 2);
    QCoro::waitFor(bridge.start());
    QSignalSpy changed(&bridge, &WebSocketBridgeService::changed);

    bridge.dispose();
    // The call returns without a task to wait on, so the end of the stop is found by polling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bridge.isRunning(); }, 5000));
    // An ordinary stop does signal. After dispose the spy hears nothing, though the log line is
    // still written.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(logs.lines().last(), "[WebSocketBridge] Server stopped");
}

TEST(BridgeLifetime, DestroyingTheBridgeMidStopEndsItsConnections) {
    test::LogCapture logs;
    auto bridge = std::make_unique<WebSocketBridgeService>(testPort);
    QCoro::waitFor(bridge->start());
    Extension extension;
    ASSERT_TRUE(extension.open());

    // The task is held in a variable outside the bridge, so it can be examined after the bridge is
    // gone.
    QCoro::Task<> stopping = bridge->stop(); // now waiting for the extension's side of the close
    bridge.reset();
    EXPECT_TRUE(extension.waitClosed());
    // A stop that is under way must still complete once its bridge is destroyed; otherwise code
    // awaiting it would hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopping.isReady(); }, 5000));
}

} // namespace
} // namespace inkvale

namespace inkvale {
namespace {

TEST_F(BridgeTest, SwitchedBackOnWhileStoppingItBindsAgainAfterwards) {
    Extension a;
    ASSERT_TRUE(a.open());
    QCoro::Task<> stopping = bridge.stop(); // waits for the extension's side of the close
    QCoro::waitFor(bridge.start());         // the setting came back on meanwhile
    // Judging the result before the older stop has finished would prove nothing, since that stop
    // could still take the server down afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopping.isReady(); }, 6000));
    EXPECT_TRUE(bridge.isRunning()) << "the bridge follows the setting's last word";
    // A real answer shows that the port is bound again, beyond what isRunning reports.
    EXPECT_EQ(split(exchange("GET / HTTP/1.1\r\n\r\n")).statusLine, "HTTP/1.1 200 OK");
}

// One local program holding every place (heads it never finishes, extensions that never speak)
// must not keep a newcomer out: the oldest waiting head and the longest-quiet extension make room.
TEST_F(BridgeTest, LimitsHowManyConnectionsOneProgramCanHoldWithoutLockingOthersOut) {
    bridge.setLimits(BridgeLimits{.maxPendingRequests = 2, .maxClients = 1, .idleClientAfter = 300ms});
    QTcpSocket idle[3];
    for (auto& socket : idle) {
        socket.connectToHost(QHostAddress::LocalHost, testPort);
        ASSERT_TRUE(socket.waitForConnected(2000));
        QTest::qWait(20); // in this order
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle[0].state() == QAbstractSocket::UnconnectedState; }, 2000))
        << "the head that kept the bridge waiting longest makes room";
    EXPECT_EQ(idle[2].state(), QAbstractSocket::ConnectedState);
    // Both places are taken by heads that never end, and a status request still gets through.
    EXPECT_EQ(split(exchange("GET / HTTP/1.1\r\n\r\n")).statusLine, "HTTP/1.1 200 OK");
    for (auto& socket : idle)
        socket.abort();

    Extension first;
    ASSERT_TRUE(first.open());
    Extension second;
    second.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(testPort)));
    EXPECT_TRUE(second.waitClosed()) << "the first one spoke a moment ago: it keeps its place";
    EXPECT_EQ(bridge.connectedClients(), 1);
    EXPECT_TRUE(logs.lines().contains("[WebSocketBridge] Client error: too many extensions connected"));

    QTest::qWait(400);
    Extension third;
    ASSERT_TRUE(third.open()) << "the first one has been quiet too long: it makes room";
    EXPECT_TRUE(first.waitClosed());
    EXPECT_EQ(bridge.connectedClients(), 1);
    EXPECT_TRUE(third.roundTrip());
}

// Extensions' background workers come and go all day: nothing of a closed or refused connection
// may stay behind in the bridge.
TEST_F(BridgeTest, NothingOfAClosedOrRefusedConnectionStaysBehind) {
    const auto sockets = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bridge.findChildren<QTcpSocket*>().size();
    };
    const qsizetype before = sockets();
    for (int i = 0; i < 5; ++i) {
        Extension extension;
        ASSERT_TRUE(extension.open());
        extension.socket.close();
        ASSERT_TRUE(waitForClients(0));
    }
    // Refused: a web page's origin.
    for (int i = 0; i < 3; ++i)
        exchange(upgradeRequest("Origin: https://example.com\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sockets() == before; }, 2000))
        << sockets() - before << " sockets left behind";
}

// A peer that vanished without closing answers no ping, and goes.
TEST_F(BridgeTest, AClientThatAnswersNoPingIsDropped) {
    QCoro::waitFor(bridge.stop());
    bridge.setLimits(BridgeLimits{.pingInterval = 200ms});
    QCoro::waitFor(bridge.start());
    Extension alive;
    ASSERT_TRUE(alive.open());
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, testPort);
    ASSERT_TRUE(silent.waitForConnected(2000));
    silent.write(upgradeRequest());
    ASSERT_TRUE(waitForClients(2));
    silent.setReadBufferSize(1); // reads nothing from here on, so never answers a ping
    EXPECT_TRUE(QTest::qWaitFor([&] { return bridge.connectedClients() == 1; }, 3000));
    EXPECT_TRUE(logs.contains(QStringLiteral("[WebSocketBridge] Client error: no answer to a ping within")));
    QTest::qWait(500);
    EXPECT_TRUE(alive.roundTrip()) << "a client that answers stays";
}

// RFC 6455: every client frame is masked; a server closes on one that is not, with 1002.
TEST_F(BridgeTest, AnUnmaskedFrameClosesTheConnectionAndIsNotActedOn) {
    int tools = 0;
    bridge.setCallbacks(BridgeCallbacks{.onToolChange = [&](const QString&) { ++tools; }});
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, testPort);
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write(upgradeRequest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.peek(4096).contains("\r\n\r\n"); }));
    ASSERT_TRUE(waitForClients(1));
    QByteArray handshake = raw.read(raw.peek(4096).indexOf("\r\n\r\n") + 4);
    ASSERT_TRUE(handshake.startsWith("HTTP/1.1 101"));
    raw.readAll(); // the greeting
    // A masked one first (zero key), split in the middle of its header, then an unmasked one.
    const QByteArray payload = R"({"type":"toolChange","tool":"pen"})";
    const QByteArray masked =
        QByteArray(1, char(0x81)) + char(0x80 | payload.size()) + QByteArray(4, '\0') + payload;
    raw.write(masked.first(3));
    raw.flush();
    QTest::qWait(50);
    raw.write(masked.sliced(3));
    raw.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools == 1; }, 2000));
    raw.write(QByteArray(1, char(0x81)) + char(payload.size()) + payload);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; }, 5000));
    const QByteArray closing = raw.readAll();
    ASSERT_GE(closing.size(), 4);
    EXPECT_EQ(quint8(closing[0]), 0x88) << "a close frame";
    EXPECT_EQ((quint8(closing[2]) << 8) | quint8(closing[3]), 1002);
    EXPECT_EQ(tools, 1) << "the unmasked frame's message is not acted on";
    EXPECT_TRUE(
        logs.contains(QStringLiteral("[WebSocketBridge] Client error: a frame came without the mask")));
}

// A full-speed stream of valid messages from one client: the overlay acts on a bounded number a
// second, the last tool and colour sent are the ones that stay, and another client's ping is
// answered at once meanwhile.
TEST_F(BridgeTest, AFloodOfValidMessagesIsBoundedAndKeepsTheLastToolAndColour) {
    QString tool;
    qint64 color = 0;
    int acted = 0;
    bridge.setCallbacks(BridgeCallbacks{
        .onToolChange = [&](const QString& t) { tool = t, ++acted; },
        .onColorChange = [&](qint64 c) { color = c, ++acted; },
    });
    Extension other;
    ASSERT_TRUE(other.open());
    Extension flooder;
    ASSERT_TRUE(flooder.open());
    QElapsedTimer clock;
    clock.start();
    qint64 worstPingMs = 0;
    int sent = 0;
    while (clock.elapsed() < 1000) {
        for (int i = 0; i < 200; ++i, ++sent) {
            flooder.socket.sendTextMessage(
                sent % 2 ? QStringLiteral(R"({"type":"toolChange","tool":"t%1"})").arg(sent)
                         : QStringLiteral(R"({"type":"colorChange","color":%1})").arg(sent));
        }
        QElapsedTimer ping;
        ping.start();
        ASSERT_TRUE(other.roundTrip());
        worstPingMs = std::max(worstPingMs, ping.elapsed());
    }
    flooder.socket.sendTextMessage(QStringLiteral(R"({"type":"toolChange","tool":"last"})"));
    flooder.socket.sendTextMessage(QStringLiteral(R"({"type":"colorChange","color":7})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool == "last" && color == 7; }, 3000)) << tool.toStdString();
    EXPECT_GT(sent, 2000);
    EXPECT_LT(acted, 100 + 3 * 50 + 10) << "a burst, then fifty a second";
    EXPECT_LT(worstPingMs, 1000);
    std::cout << "worst ping under a flood of " << sent << " messages: " << worstPingMs << " ms\n";
    EXPECT_EQ(logs.lines().filter(QStringLiteral("Too many messages from one extension")).size(), 1);
}

TEST_F(BridgeTest, ExtensionTextCannotStartALogLineOfItsOwn) {
    Extension a;
    ASSERT_TRUE(a.open());
    // In this raw string the backslash and n are two characters, which the JSON parser turns into
    // a real line break inside the tool name.
    a.socket.sendTextMessage(R"({"type":"toolChange","tool":"pen\n[OverlayScreen] forged"})");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logs.contains(QStringLiteral("[WebSocketBridge] Tool changed from extension: ")); },
        2000));
    // The line break must come out as a visible backslash and n. Whole lines are compared, so a
    // name split over two lines would not match.
    EXPECT_TRUE(logs.lines().contains(
        R"([WebSocketBridge] Tool changed from extension: pen\n[OverlayScreen] forged)"));
}

} // namespace
} // namespace inkvale

namespace inkvale {
namespace {

TEST_F(BridgeTest, SwitchedOffAgainWhileStoppingItStaysStopped) {
    Extension a;
    ASSERT_TRUE(a.open());
    QCoro::Task<> stopping = bridge.stop();
    QCoro::waitFor(bridge.start()); // on again...
    // Three overlapping calls, of which the last must win: the earlier start must not bring the
    // server back once the first stop completes.
    QCoro::waitFor(bridge.stop());  // ...and off again before the stop is done
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopping.isReady(); }, 6000));
    EXPECT_FALSE(bridge.isRunning());
}

} // namespace
} // namespace inkvale
