// Following a client's frames header by header, whatever sizes the chunks come in.
#include "services/websocket_mask_watch.h"

#include <QByteArray>

#include <algorithm>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// Builds a final text frame with the shortest length form that fits: 0 to 125 sits in the second
// byte, 126 to 65535 follows a 126 as two bytes, and larger sizes follow a 127 as eight bytes,
// high byte first.
QByteArray frame(qsizetype payload, bool masked) {
    QByteArray out(1, char(0x81));
    const char maskBit = masked ? char(0x80) : char(0);
    if (payload < 126) {
        out += char(maskBit | char(payload));
    } else if (payload < 65536) {
        out += char(maskBit | 126);
        out += char(payload >> 8);
        out += char(payload & 0xff);
    } else {
        out += char(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += char((quint64(payload) >> shift) & 0xff);
    }
    if (masked)
        out += QByteArray(4, 'k');
    // A payload of header-like bytes: only the lengths keep the watch in step.
    return out + QByteArray(payload, char(0x01));
}

TEST(WebSocketMaskWatch, FollowsEveryLengthFormInChunksOfAnySize) {
    // 125 and 126 lie on either side of the first change of form, and 70'000 needs the eight-byte
    // one.
    const QByteArray stream =
        frame(0, true) + frame(125, true) + frame(126, true) + frame(70'000, true) + frame(3, true);
    // Chunks of one byte split every header, length and mask key; the last size feeds the whole
    // stream at once.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(7), qsizetype(4096), stream.size()}) {
        SCOPED_TRACE(chunk);
        WebSocketMaskWatch watch;
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            ASSERT_TRUE(watch.feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at))));
        // One unmasked frame fails the watch, and a masked one after it no longer helps.
        EXPECT_FALSE(watch.feed(frame(5, false)));
        EXPECT_TRUE(watch.sawUnmaskedFrame());
        EXPECT_FALSE(watch.feed(frame(5, true))) << "for good";
    }
}

} // namespace
} // namespace inkvale
