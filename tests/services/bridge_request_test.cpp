#include "services/bridge_request.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// A complete, valid WebSocket handshake request with some fields replaced or added.
QByteArray upgradeHead(QByteArray extra = {}, QByteArray requestLine = "GET /ws HTTP/1.1",
                       QByteArray version = "13", QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==") {
    // Lines are joined by CR LF with none after the last one, because the parser is given the head
    // without its closing blank line.
    QByteArray head =
        requestLine + "\r\nHost: 127.0.0.1:9876\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
    // Passing {} for the key overrides the default argument and leaves the whole field out, so the
    // "no key" row tests a missing field, not a blank one.
    if (!key.isEmpty())
        head += "Sec-WebSocket-Key: " + key + "\r\n";
    head += "Sec-WebSocket-Version: " + version;
    // May hold several fields if it brings its own CR LF between them, as the row with two origin
    // fields does.
    if (!extra.isEmpty())
        head += "\r\n" + extra;
    return head;
}

TEST(BridgeRequest, RoutesEachKindOfRequest) {
    struct Row {
        const char* what;
        QByteArray head;
        BridgeRoute route;
        QString problem;
    };
    const Row rows[] = {
        {"preflight, even asking to upgrade",
         upgradeHead({}, "OPTIONS / HTTP/1.1"),
         BridgeRoute::Preflight,
         {}},
        {"plain GET", "GET /anything HTTP/1.1\r\nHost: x", BridgeRoute::Status, {}},
        {"POST with a body", "POST /x HTTP/1.0\r\nContent-Length: 3", BridgeRoute::Status, {}},
        {"upgrade to another protocol",
         "GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade",
         BridgeRoute::Status,
         {}},
        {"no origin", upgradeHead(), BridgeRoute::Upgrade, {}},
        {"chrome extension",
         upgradeHead("Origin: chrome-extension://abcdefghijklmnop"),
         BridgeRoute::Upgrade,
         {}},
        {"firefox extension",
         upgradeHead("Origin: moz-extension://0b2c6e3a-1f7e-4d6b-9a55-1d2e3f4a5b6c"),
         BridgeRoute::Upgrade,
         {}},
        {"safari extension", upgradeHead("Origin: safari-web-extension://ABC-123"), BridgeRoute::Upgrade, {}},
        {"edge legacy extension", upgradeHead("Origin: ms-browser-extension://x"), BridgeRoute::Upgrade, {}},
        {"scheme in capitals", upgradeHead("Origin: Chrome-Extension://x"), BridgeRoute::Upgrade, {}},
        {"web page", upgradeHead("Origin: https://evil.example"), BridgeRoute::ForbiddenOrigin, {}},
        {"opaque origin", upgradeHead("Origin: null"), BridgeRoute::ForbiddenOrigin, {}},
        {"empty origin", upgradeHead("Origin: "), BridgeRoute::ForbiddenOrigin, {}},
        {"extension scheme, no id",
         upgradeHead("Origin: chrome-extension://"),
         BridgeRoute::ForbiddenOrigin,
         {}},
        {"extension scheme with a path",
         upgradeHead("Origin: chrome-extension://x/y"),
         BridgeRoute::ForbiddenOrigin,
         {}},
        {"a list of origins",
         upgradeHead("Origin: chrome-extension://x, https://evil.example"),
         BridgeRoute::ForbiddenOrigin,
         {}},
        {"two origin fields",
         upgradeHead("Origin: chrome-extension://x\r\nOrigin: https://evil.example"),
         BridgeRoute::ForbiddenOrigin,
         {}},
        {"a web page's broken handshake is still refused for its origin",
         upgradeHead("Origin: https://evil.example", "POST / HTTP/1.1", "8", {}),
         BridgeRoute::ForbiddenOrigin,
         {}},
        {"POST upgrade", upgradeHead({}, "POST / HTTP/1.1"), BridgeRoute::FailedUpgrade,
         "the method is not GET"},
        {"HTTP/1.0", upgradeHead({}, "GET / HTTP/1.0"), BridgeRoute::FailedUpgrade,
         "HTTP/1.1 or later is required"},
        {"no Connection: upgrade", "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket",
         BridgeRoute::FailedUpgrade, "\"Connection\" does not ask for an upgrade"},
        {"old protocol version", upgradeHead({}, "GET / HTTP/1.1", "8"), BridgeRoute::FailedUpgrade,
         "unsupported WebSocket version 8"},
        {"a version that is a whole header long, with a control byte: escaped and cut for the log",
         upgradeHead({}, "GET / HTTP/1.1", QByteArray("\x85") + QByteArray(15 * 1024, '9')),
         BridgeRoute::FailedUpgrade,
         "unsupported WebSocket version \\u0085" + QString(39, QLatin1Char('9')) + QChar(0x2026)},
        {"no key", upgradeHead({}, "GET / HTTP/1.1", "13", {}), BridgeRoute::FailedUpgrade,
         "\"Sec-WebSocket-Key\" is missing or malformed"},
        {"key of the wrong length", upgradeHead({}, "GET / HTTP/1.1", "13", "c2hvcnQ="),
         BridgeRoute::FailedUpgrade, "\"Sec-WebSocket-Key\" is missing or malformed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto head = parseHttpRequestHead(row.head);
        ASSERT_TRUE(head);
        const BridgeRouting routing = routeBridgeRequest(*head);
        EXPECT_EQ(routing.route, row.route);
        EXPECT_EQ(routing.problem, row.problem);
    }
}

} // namespace
} // namespace inkvale
