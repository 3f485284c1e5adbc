/*
 * Translates between the browser extension's JSON text and the program's own types, and carries
 * out what a message asks. decodeBridgeMessage() either returns a complete message or throws, so
 * actOnBridgeMessage() gets fields that are already checked. Text that came from the extension
 * passes through logSafe() before it is logged. The two encoders build the replies and keep no
 * state.
 */
#include "services/bridge_message.h"

#include "base/log.h"
#include "base/json_read.h"
#include "base/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <array>
#include <cmath>
#include <utility>

namespace inkvale {

namespace {

// A name without an entry here decodes as Unknown. A new type also needs a branch in
// actOnBridgeMessage(), and one in the decoder's switch if it carries keys.
constexpr std::array<std::pair<QLatin1StringView, BridgeMessageType>, 10> knownTypes = {{
    {QLatin1StringView("ping"), BridgeMessageType::Ping},
    {QLatin1StringView("pageInfo"), BridgeMessageType::PageInfo},
    {QLatin1StringView("browserFocus"), BridgeMessageType::BrowserFocus},
    {QLatin1StringView("extensionReady"), BridgeMessageType::ExtensionReady},
    {QLatin1StringView("toolChange"), BridgeMessageType::ToolChange},
    {QLatin1StringView("colorChange"), BridgeMessageType::ColorChange},
    {QLatin1StringView("undo"), BridgeMessageType::Undo},
    {QLatin1StringView("redo"), BridgeMessageType::Redo},
    {QLatin1StringView("clear"), BridgeMessageType::Clear},
    {QLatin1StringView("openSettings"), BridgeMessageType::OpenSettings},
}};

// A JSON value as the log shows it: text bare, a missing value or null as "null".
QString logText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 2^53 a whole double converts to qint64 exactly, so 120.0 is logged as 120. The
        // bound also keeps huge values such as 1e300 away from a cast that would overflow.
        // Fractions and larger numbers take the shortest form that reads back as the same double.
        if (std::abs(d) < 9007199254740992.0 && d == std::floor(d))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("null");
}

} // namespace

BridgeMessage decodeBridgeMessage(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(error.errorString());
    // Valid JSON may still be an array such as [1], which has no keys to read.
    if (!doc.isObject())
        throw JsonReadError(QStringLiteral("the message is not a JSON object"));
    const QJsonObject o = doc.object();

    BridgeMessage m;
    const QJsonValue type = o.value(QLatin1StringView("type"));
    // No type is not an error: the default message is returned, Unknown with the name "null", and
    // it ends up as a log line. A type of another kind, such as 5, throws below.
    if (type.isNull() || type.isUndefined())
        return m;
    if (!type.isString())
        throw JsonReadError(QStringLiteral("key \"type\" is not a string"));
    m.typeName = type.toString();
    // The type starts as Unknown and changes only on a match. The names in the table are unique,
    // so going on after a match cannot alter the result.
    for (const auto& [name, kind] : knownTypes) {
        if (m.typeName == name)
            m.type = kind;
    }

    switch (m.type) {
    case BridgeMessageType::PageInfo:
        // The page fields are only logged, so any JSON kind is accepted: a scrollY of 120 and one
        // of "120" read the same.
        m.pageUrl = logText(o.value(QLatin1StringView("url")));
        m.pageScroll = logText(o.value(QLatin1StringView("scrollY")));
        break;
    case BridgeMessageType::BrowserFocus: {
        const QJsonValue focused = o.value(QLatin1StringView("focused"));
        // An absent key is told apart from a wrong value: {} fails here, while a null fails the
        // next check as not a boolean.
        if (focused.isUndefined())
            throw JsonReadError(QStringLiteral("missing key \"focused\""));
        if (!focused.isBool())
            throw JsonReadError(QStringLiteral("key \"focused\" is not a boolean"));
        m.focused = focused.toBool();
        break;
    }
    case BridgeMessageType::ToolChange:
        m.tool = json::string(o, QLatin1StringView("tool"));
        break;
    case BridgeMessageType::ColorChange:
        m.color = json::integer(o, QLatin1StringView("color"));
        break;
    default:
        break;
    }
    return m;
}

namespace {
// What the bridge reports in its greeting; nothing in the program changes these.
constexpr auto greetingTool = u"freehand";
// Alpha sits in the top byte, which makes the value 4294901760. That is too large for a signed
// 32-bit integer, hence qint64, and it is sent as a positive number.
constexpr qint64 greetingColor = 0xffff0000; // opaque red
constexpr double greetingStrokeWidth = 3.0;
} // namespace

QByteArray encodeBridgeGreeting(bool browserDrawMode) {
    JsonWriter w;
    w.beginObject();
    w.key(u"type");
    // The explicit QStringView keeps the literal as text: a bare pointer converts to bool more
    // readily than to a class type.
    w.value(QStringView(u"init"));
    w.key(u"browserDrawMode");
    w.value(browserDrawMode);
    w.key(u"tool");
    w.value(QStringView(greetingTool));
    w.key(u"color");
    w.value(greetingColor);
    w.key(u"strokeWidth");
    w.value(greetingStrokeWidth);
    w.endObject();
    return w.take();
}

QByteArray encodeBridgePong() {
    JsonWriter w;
    w.beginObject();
    w.key(u"type");
    w.value(QStringView(u"pong"));
    w.endObject();
    return w.take();
}

void bridgeLog(const QString& text) {
    logLine(QStringLiteral("[WebSocketBridge] ") + text);
}

// Where a type has both, the log line comes before the callback, so the request is on record even
// if the callback throws. The switch names each enumerator and has no default, which lets the
// compiler warn when a new type has no branch.
void actOnBridgeMessage(const BridgeMessage& message, const BridgeCallbacks& callbacks) {
    switch (message.type) {
    case BridgeMessageType::Ping:
        break;
    case BridgeMessageType::PageInfo:
        bridgeLog(QStringLiteral("Page info: ") + logSafe(message.pageUrl) + QStringLiteral(" scroll: ") +
                  logSafe(message.pageScroll));
        break;
    case BridgeMessageType::BrowserFocus:
        bridgeLog(QStringLiteral("browserFocus: ") +
                  (message.focused ? QStringLiteral("true") : QStringLiteral("false")));
        break;
    case BridgeMessageType::ExtensionReady:
        bridgeLog(QStringLiteral("Extension reports ready"));
        break;
    case BridgeMessageType::ToolChange:
        bridgeLog(QStringLiteral("Tool changed from extension: ") + logSafe(message.tool));
        // Calling an empty std::function throws std::bad_function_call, so each callback is tested
        // first.
        if (callbacks.onToolChange)
            callbacks.onToolChange(message.tool);
        break;
    case BridgeMessageType::ColorChange:
        bridgeLog(QStringLiteral("Color changed from extension: %1").arg(message.color));
        if (callbacks.onColorChange)
            callbacks.onColorChange(message.color);
        break;
    case BridgeMessageType::Undo:
        bridgeLog(QStringLiteral("Undo from extension"));
        if (callbacks.onUndo)
            callbacks.onUndo();
        break;
    case BridgeMessageType::Redo:
        bridgeLog(QStringLiteral("Redo from extension"));
        if (callbacks.onRedo)
            callbacks.onRedo();
        break;
    case BridgeMessageType::Clear:
        bridgeLog(QStringLiteral("Clear from extension"));
        if (callbacks.onClear)
            callbacks.onClear();
        break;
    case BridgeMessageType::OpenSettings:
        bridgeLog(QStringLiteral("Open settings from extension"));
        if (callbacks.onOpenSettings)
            callbacks.onOpenSettings();
        break;
    case BridgeMessageType::Unknown:
        bridgeLog(QStringLiteral("Unknown message type: ") + logSafe(message.typeName));
        break;
    }
}

} // namespace inkvale
