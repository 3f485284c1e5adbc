/*
 * Gathers one frame header at a time across calls, then skips the payload by count, until a header
 * without the mask bit ends the parse.
 */
#include "services/websocket_mask_watch.h"

#include <algorithm>

namespace inkvale {

namespace {

// The header's whole length once its first two bytes are known.
int headerLength(quint8 second) {
    const int length = second & 0x7f;
    const int extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    return 2 + extended + ((second & 0x80) ? 4 : 0);
}

// Needs the complete header. Extended lengths are big-endian: 126 followed by 0x01 0x00 gives 256.
quint64 payloadLength(const quint8* header) {
    const int length = header[1] & 0x7f;
    if (length < 126)
        return quint64(length);
    const int bytes = length == 126 ? 2 : 8;
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | header[2 + i];
    return value;
}

} // namespace

bool WebSocketMaskWatch::feed(QByteArrayView bytes) {
    qsizetype at = 0;
    while (!m_unmasked && at < bytes.size()) {
        if (m_payloadLeft > 0) {
            // Capped at what this chunk holds; the remainder carries over to the next call.
            const quint64 skip = std::min<quint64>(m_payloadLeft, quint64(bytes.size() - at));
            m_payloadLeft -= skip;
            at += qsizetype(skip);
            continue;
        }
        m_header[m_headerHave++] = quint8(bytes[at++]);
        if (m_headerHave < 2)
            continue;
        // Decided at the second byte, before any extended length arrives.
        if (!(m_header[1] & 0x80)) {
            m_unmasked = true;
            break;
        }
        if (m_headerHave < headerLength(m_header[1]))
            continue;
        // With an empty payload, the next byte starts a new header.
        m_payloadLeft = payloadLength(m_header);
        m_headerHave = 0;
    }
    return !m_unmasked;
}

} // namespace inkvale
