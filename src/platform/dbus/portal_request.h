#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

namespace inkvale {

// The desktop portal's service and its one object.
inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The outcome of one portal request: the call itself, then the answer the portal sends later on
// the request's own object.
struct PortalReply {
    enum class Outcome { answered, callFailed, noAnswer };
    Outcome outcome = Outcome::noAnswer;
    QString error;    // callFailed: the bus's or the portal's error message
    uint response = 2; // answered: 0 granted, 1 cancelled by the user, 2 anything else
    QVariantMap results;

    bool granted() const { return outcome == Outcome::answered && response == 0; }
    // "cancelled", "response 2", "no answer within 15 s" or the call's error, for log lines.
    QString describe(int timeoutMs) const;
};

// Sends a portal call whose last argument is its options (a fresh handle_token is added to
// them) and waits, up to timeoutMs, for the answer on the request's object. The answer may come
// before the call's reply, so it is listened for before asking.
QCoro::Task<PortalReply> requestFromPortal(QDBusConnection bus, QDBusMessage call, QVariantMap options,
                                           int timeoutMs);

} // namespace inkvale
