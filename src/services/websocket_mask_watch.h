#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace inkvale {

// Follows the frames a client sends, header by header, to tell whether each one is masked: a
// client must mask every frame (RFC 6455, 5.1), and our WebSocket library does not check.
// Fed every byte of the stream once, in order, in chunks of any size; only headers are looked
// at, so a payload costs nothing however long.
class WebSocketMaskWatch {
public:
    // False from the first frame whose header says it is not masked, for good.
    bool feed(QByteArrayView bytes);
    bool sawUnmaskedFrame() const { return m_unmasked; }

private:
    // The header so far: two bytes, then 0, 2 or 8 of length, then 4 of mask.
    quint8 m_header[14]{};
    int m_headerHave = 0;
    quint64 m_payloadLeft = 0;
    bool m_unmasked = false;
};

} // namespace inkvale
