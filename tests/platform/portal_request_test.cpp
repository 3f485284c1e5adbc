// A portal request that gets no answer in time: the portal is told to close it, so that it ends
// what it still shows for it and writes nothing for it later.
#include "platform/dbus/portal_request.h"

#include "support/private_bus.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// The request's object, whose Close the portal offers.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    int closed = 0;
public slots:
    void Close() { ++closed; }
};

// A portal whose Screenshot is taken and never answered (a permission dialog nobody answers).
class SilentPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    QDBusConnection bus{QString()};
    FakeRequest request;

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options) {
        QString sender = message().service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                             options.value("handle_token").toString();
        bus.registerObject(path, &request, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }
};

TEST(PortalRequest, ARequestGivenUpOnIsClosed) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    SilentPortal portal;
    portal.bus = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(portal.bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portal.bus.registerService(portalService));
    const QDBusConnection app = bus.connect(QStringLiteral("app"));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call << QString();
    const PortalReply reply = QCoro::waitFor(requestFromPortal(app, call, {}, 300));
    EXPECT_EQ(reply.outcome, PortalReply::Outcome::noAnswer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.request.closed > 0; }, 2000));
    EXPECT_EQ(portal.request.closed, 1);
}

} // namespace
} // namespace inkvale

#include "portal_request_test.moc"
