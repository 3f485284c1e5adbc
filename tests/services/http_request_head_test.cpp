/*
 * Checks the parser that turns the raw head of an HTTP request into method, target, version and
 * fields, or into nothing if the text breaks the syntax. One test reads a valid head back through
 * values() and hasToken(); the other feeds in malformed heads, which must be refused as a whole
 * and not read in part.
 */
#include "services/http_request_head.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(HttpRequestHead, ReadsTheRequestLineAndFields) {
    const auto head = parseHttpRequestHead("GET /status?x=1 HTTP/1.1\r\n"
                                           "Host: 127.0.0.1:9876\r\n"
                                           "connection:  keep-alive, Upgrade \r\n"
                                           "X-Empty:\r\n"
                                           "Origin: a\r\n"
                                           "ORIGIN: b");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->method, "GET");
    EXPECT_EQ(head->target, "/status?x=1");
    EXPECT_EQ(head->versionMajor, 1);
    EXPECT_EQ(head->versionMinor, 1);
    EXPECT_EQ(head->values("host"), QList<QByteArray>{"127.0.0.1:9876"});
    // Field names match in any letter case, and repeated fields keep their order.
    EXPECT_EQ(head->values("Origin"), (QList<QByteArray>{"a", "b"}));
    // A field without a value still counts as present: one empty entry, not an empty list.
    EXPECT_EQ(head->values("X-Empty"), QList<QByteArray>{""});
    EXPECT_TRUE(head->hasToken("Connection", "upgrade"));
    EXPECT_TRUE(head->hasToken("Connection", "KEEP-ALIVE"));
    EXPECT_FALSE(head->hasToken("Connection", "close"));
    // "Upgrade" occurs only as a token inside Connection, which does not make it a field.
    EXPECT_FALSE(head->hasToken("Upgrade", "websocket"));
}

TEST(HttpRequestHead, RefusesWhatIsNotAnHttpHead) {
    const char* cases[] = {
        "",
        "GET /",
        "GET / HTTP/1.1 extra",
        "GET  / HTTP/1.1",    // empty target
        "G(T / HTTP/1.1",     // not a method token
        "GET / HTTP/11",      // version
        "GET / http/1.1",     // version is case-sensitive
        "GET /\x01 HTTP/1.1", // control character in the target
        "GET / HTTP/1.1\r\nNoColon",
        "GET / HTTP/1.1\r\n folded: x",
        "GET / HTTP/1.1\r\nName : x",
        "GET / HTTP/1.1\r\n: no name",
        "GET / HTTP/1.1\r\nX: a\nb", // stray LF
        "GET / HTTP/1.1\r\nX: a\rb", // stray CR
        "\x16\x03\x01\x02\x00\x01\x00",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseHttpRequestHead(text));
    }
    // The length is given explicitly because a plain C string would end at the NUL under test.
    EXPECT_FALSE(parseHttpRequestHead(QByteArrayView("GET / HTTP/1.1\r\nX: a\0b", 23)));
}

} // namespace
} // namespace inkvale
