/*
 * Sorts one parsed HTTP request into a route and, for a handshake that cannot succeed, gives the
 * reason as text. routeBridgeRequest() runs its tests in a fixed order and the first that applies
 * decides: method, wish to upgrade, origin, then the handshake fields. Nothing is stored between
 * requests.
 */
#include "services/bridge_request.h"

#include "base/log.h"

#include <array>

namespace inkvale {

namespace {

constexpr std::array<QByteArrayView, 4> extensionSchemes = {"chrome-extension", "moz-extension",
                                                            "safari-web-extension", "ms-browser-extension"};

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The one value of a field that must appear exactly once, or nothing.
std::optional<QByteArray> single(const HttpRequestHead& head, QByteArrayView name) {
    // A repeated field gives nothing, just like an absent one. A field present with an empty value
    // is still returned, so callers check for that themselves.
    const QList<QByteArray> values = head.values(name);
    if (values.size() != 1)
        return std::nullopt;
    return values.front();
}

// RFC 6455 4.2.1: the key is 16 random bytes in base64.
bool isValidKey(const QByteArray& key) {
    // Without the abort option Qt skips invalid characters, and a damaged key could still decode.
    // Sixteen bytes take 24 base64 characters, the last two being "==".
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 16;
}

// Returns the first problem found; an empty string means the handshake can go ahead.
QString upgradeProblem(const HttpRequestHead& head) {
    if (head.method != "GET")
        return QStringLiteral("the method is not GET");
    // 1.0 is refused, while 1.1 and 2.0 pass.
    if (head.versionMajor < 1 || (head.versionMajor == 1 && head.versionMinor < 1))
        return QStringLiteral("HTTP/1.1 or later is required");
    const auto upgrade = single(head, "Upgrade");
    if (!upgrade || upgrade->compare("websocket", Qt::CaseInsensitive) != 0)
        return QStringLiteral("\"Upgrade\" must be \"websocket\" alone");
    if (!head.hasToken("Connection", "upgrade"))
        return QStringLiteral("\"Connection\" does not ask for an upgrade");
    const auto host = single(head, "Host");
    if (!host || host->isEmpty())
        return QStringLiteral("\"Host\" is missing");
    const auto version = single(head, "Sec-WebSocket-Version");
    if (!version)
        return QStringLiteral("\"Sec-WebSocket-Version\" is missing");
    if (*version != "13")
        return QStringLiteral("unsupported WebSocket version ") + logSafe(QString::fromLatin1(*version), 40);
    const auto key = single(head, "Sec-WebSocket-Key");
    if (!key || !isValidKey(*key))
        return QStringLiteral("\"Sec-WebSocket-Key\" is missing or malformed");
    return {};
}

} // namespace

bool isBrowserExtensionOrigin(QByteArrayView origin) {
    const qsizetype sep = origin.indexOf("://");
    // Covers both a missing separator (-1, as for "null") and an empty scheme (0, as for
    // "://abc").
    if (sep <= 0)
        return false;
    const QByteArrayView scheme = origin.first(sep);
    bool known = false;
    for (QByteArrayView s : extensionSchemes)
        known = known || scheme.compare(s, Qt::CaseInsensitive) == 0;
    if (!known)
        return false;
    // An origin is a scheme and a host: no path, no list of origins, no credentials.
    const QByteArrayView host = origin.sliced(sep + 3);
    if (host.isEmpty())
        return false;
    for (char c : host) {
        if (!isAsciiAlnum(c) && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

BridgeRouting routeBridgeRequest(const HttpRequestHead& head) {
    if (head.method == "OPTIONS")
        return {BridgeRoute::Preflight, {}};
    if (!head.hasToken("Upgrade", "websocket"))
        return {BridgeRoute::Status, {}};
    const QList<QByteArray> origins = head.values("Origin");
    // A request without Origin goes on to the handshake checks, but two Origin fields are refused
    // even if each would pass alone.
    if (!origins.isEmpty() && !(origins.size() == 1 && isBrowserExtensionOrigin(origins.front())))
        return {BridgeRoute::ForbiddenOrigin, {}};
    if (QString problem = upgradeProblem(head); !problem.isEmpty())
        return {BridgeRoute::FailedUpgrade, problem};
    return {BridgeRoute::Upgrade, {}};
}

} // namespace inkvale
