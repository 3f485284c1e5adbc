#pragma once

#include "services/http_request_head.h"

#include <QByteArrayView>
#include <QString>

namespace inkvale {

// What the browser-extension bridge does with one HTTP request.
enum class BridgeRoute {
    Preflight,       // OPTIONS: the CORS headers, no body
    Upgrade,         // a WebSocket handshake from an extension (or a client that sends no Origin)
    ForbiddenOrigin, // a WebSocket attempt from a web page or any other origin: 403
    FailedUpgrade,   // a WebSocket attempt whose handshake cannot succeed
    Status,          // everything else: the status object
};

struct BridgeRouting {
    BridgeRoute route = BridgeRoute::Status;
    QString problem; // why a FailedUpgrade cannot go ahead
};

// Any request asking to switch to WebSocket counts as an attempt, well-formed or not, so the
// origin rule is applied before anything else is looked at.
BridgeRouting routeBridgeRequest(const HttpRequestHead& head);

// A serialised origin of a browser extension, such as "chrome-extension://<id>".
bool isBrowserExtensionOrigin(QByteArrayView origin);

} // namespace inkvale
