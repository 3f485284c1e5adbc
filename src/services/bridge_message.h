#pragma once

#include <QString>

namespace inkvale {

enum class BridgeMessageType {
    Ping,
    PageInfo,
    BrowserFocus,
    ExtensionReady,
    ToolChange,
    ColorChange,
    Undo,
    Redo,
    Clear,
    OpenSettings,
    Unknown,
};

// One message from the browser extension, with the keys its type reads.
struct BridgeMessage {
    BridgeMessageType type = BridgeMessageType::Unknown;
    QString typeName = QStringLiteral("null"); // as sent; "null" when the message has none
    QString tool;                              // ToolChange
    qint64 color = 0;                          // ColorChange, the integer as sent
    bool focused = false;                      // BrowserFocus
    QString pageUrl;                           // PageInfo, as written in the log ("null" when absent)
    QString pageScroll;                        // PageInfo, likewise
};

// Reads one text frame: a JSON object whose "type", when present and not null, is text.
// Throws JsonReadError when the text is not such an object or a key the type needs is missing or
// of the wrong kind. Types are matched exactly, case and all; any other type is Unknown.
BridgeMessage decodeBridgeMessage(const QString& text);

} // namespace inkvale
