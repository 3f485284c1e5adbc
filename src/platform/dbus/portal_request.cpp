/*
 * Turns the portal's two-step request, a method call followed later by a Response signal on a
 * request object, into one awaitable call. requestFromPortal() works out the object's path from a
 * token of its own, subscribes there, sends the call and then waits for the signal. PortalAnswer
 * receives the signal and holds the result until the coroutine copies it into the PortalReply.
 */
#include "platform/dbus/portal_request.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QCoro/QCoroSignal>
#include <QDBusObjectPath>
#include <QDBusPendingReply>

#include <atomic>
#include <chrono>

namespace inkvale {

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Where the portal puts the request's object.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // The portal builds the path from the caller's unique bus name without the colon and with dots
    // as underscores: ":1.42" with token "inkvale7" ends in "/request/1_42/inkvale7".
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

// Only meant for reasons shown in logs and refusals. The time is cut to whole seconds, so 15000
// gives "15 s".
QString PortalReply::describe(int timeoutMs) const {
    switch (outcome) {
    case Outcome::callFailed:
        return error;
    case Outcome::noAnswer:
        return QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000);
    case Outcome::answered:
        break;
    }
    return response == 1 ? QStringLiteral("cancelled") : QStringLiteral("response %1").arg(response);
}

// The answer to one request: the portal's Response signal on the request's object.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    bool arrived = false;
    uint response = 2;
    QVariantMap results;

signals:
    void done();

public slots:
    void onResponse(uint code, const QVariantMap& values) {
        // The first response holds; a later one must not change results the waiting coroutine may
        // be about to copy.
        if (arrived)
            return;
        arrived = true;
        response = code;
        results = values;
        emit done();
    }
};

QCoro::Task<PortalReply> requestFromPortal(QDBusConnection bus, QDBusMessage call, QVariantMap options,
                                           int timeoutMs) {
    PortalReply outcome;
    if (!bus.isConnected()) {
        outcome.outcome = PortalReply::Outcome::callFailed;
        outcome.error = QStringLiteral("no session bus");
        co_return outcome;
    }
    // Counted for the whole process, so requests running side by side get different tokens and
    // therefore different paths.
    static std::atomic<int> requests{0};
    const QString token = QStringLiteral("inkvale%1").arg(++requests);
    options.insert(QStringLiteral("handle_token"), token);
    // The options are the last argument of these portal methods, so callers add all the others to
    // the call first and leave the options out.
    call << options;
    QString path = requestPath(bus, token);
    // Lives in the coroutine's frame, so it outlasts the waits below; each way out ends the
    // subscription first.
    PortalAnswer answer;
    const auto listen = [&](const QString& at, bool on) {
        if (on)
            bus.connect(portalService, at, requestInterface, QStringLiteral("Response"), &answer,
                        SLOT(onResponse(uint, QVariantMap)));
        else
            bus.disconnect(portalService, at, requestInterface, QStringLiteral("Response"), &answer,
                           SLOT(onResponse(uint, QVariantMap)));
    };
    // Subscribed before the call is sent, as the portal may respond before the method's own reply
    // has been handled.
    listen(path, true);
    const QDBusPendingReply<QDBusObjectPath> reply = bus.asyncCall(call, timeoutMs);
    co_await reply;
    if (reply.isError()) {
        listen(path, false);
        outcome.outcome = PortalReply::Outcome::callFailed;
        outcome.error = reply.error().message();
        co_return outcome;
    }
    if (reply.value().path() != path) {
        // An older portal that names the request itself.
        listen(path, false);
        path = reply.value().path();
        listen(path, true);
    }
    // The response can arrive while the call's reply is still awaited. done() has then already
    // been emitted, and waiting for it would last until the timeout.
    if (!answer.arrived)
        co_await qCoro(&answer, &PortalAnswer::done, std::chrono::milliseconds(timeoutMs));
    listen(path, false);
    if (!answer.arrived) {
        // Given up on: the portal ends what it still shows for it (a permission dialog) rather
        // than go on and write a picture nobody reads or deletes.
        bus.send(
            QDBusMessage::createMethodCall(portalService, path, requestInterface, QStringLiteral("Close")));
    }
    if (answer.arrived) {
        outcome.outcome = PortalReply::Outcome::answered;
        outcome.response = answer.response;
        outcome.results = answer.results;
    }
    co_return outcome;
}

} // namespace inkvale

#include "portal_request.moc"
