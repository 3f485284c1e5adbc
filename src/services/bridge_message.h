#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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

// What the owner does for the extension's requests. Each may be left empty: its message then
// only writes its log line.
struct BridgeCallbacks {
    std::function<void(const QString& tool)> onToolChange;
    std::function<void(qint64 color)> onColorChange; // the integer as received
    std::function<void()> onUndo, onRedo, onClear, onOpenSettings;
};

// Reads one text frame: a JSON object whose "type", when present and not null, is text.
// Throws JsonReadError when the text is not such an object or a key the type needs is missing or
// of the wrong kind. Types are matched exactly, case and all; any other type is Unknown.
BridgeMessage decodeBridgeMessage(const QString& text);

// What the bridge sends: the greeting to a new connection and the answer to a ping.
QByteArray encodeBridgeGreeting(bool browserDrawMode);
QByteArray encodeBridgePong();

// What one message does: its log line, then its callback. A ping is answered by the connection
// that received it, so it does nothing here.
void actOnBridgeMessage(const BridgeMessage& message, const BridgeCallbacks& callbacks);

// The bridge's log lines all carry its prefix.
void bridgeLog(const QString& text);

} // namespace inkvale
