// Screenshots through the desktop portal, against a private message bus with a stand-in portal
// that writes its picture to a file and answers on the request's object, as the real one does.
#include "platform/dbus/portal_screen_capture.h"

#include "support/log_capture.h"
#include "support/private_bus.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The Screenshot side of the portal: the picture is `screen`; `response` 0 is success.
class FakeScreenshotPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    QImage screen;
    uint response = 0;
    // True sends the Response before the reply that carries the request's path, so a caller that
    // starts listening only once it has the path would miss it.
    bool answerBeforeReply = true;
    QString folder;
    // Files in the order of the calls. The count also numbers the next file, so clearing the list
    // would make names repeat.
    QStringList written;
    QVariantMap lastOptions;

    void publishOn(QDBusConnection bus) {
        m_bus = bus;
        ASSERT_TRUE(bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(portalService));
    }

public slots:
    // Writes the picture and sends its address whatever the response code is, so a refusal is told
    // by the code alone. The request path is built from the caller and its token: :1.7 with abc
    // gives /request/1_7/abc under the portal's path.
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options) {
        lastOptions = options;
        QString sender = message().service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                             options.value("handle_token").toString();
        const QString file = folder + QStringLiteral("/Screenshot-%1.png").arg(written.size());
        screen.save(file);
        written.append(file);
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(file).toString()}};
        // A direct send leaves while the slot is still running, ahead of its reply. The queued one
        // waits for the event loop and so follows the reply.
        if (answerBeforeReply)
            m_bus.send(signal);
        else
            QMetaObject::invokeMethod(
                this, [this, signal] { m_bus.send(signal); }, Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus{QString()};
};

// The picture is white with a red square of 20 by 20 pixels, x from 140 to 159 and y from 110 to
// 129. Its middle, (150, 120), is the point the tests look for after cutting. The portal stays
// unpublished until a test asks for it.
class PortalScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        static int n = 0;
        ++n;
        portalBus = bus.connect(QStringLiteral("portal-%1").arg(n));
        appBus = bus.connect(QStringLiteral("app-%1").arg(n));
        portal.folder = pictures.path();
        portal.screen = QImage(400, 300, QImage::Format_RGB32);
        portal.screen.fill(Qt::white);
        for (int y = 110; y < 130; ++y)
            for (int x = 140; x < 160; ++x)
                portal.screen.setPixel(x, y, qRgb(200, 10, 10));
    }

    std::optional<QImage> grab(PortalScreenAreaCapture& capture, QRect area) {
        return QCoro::waitFor(capture.grabArea(area));
    }

    test::LogCapture logs;
    test::PrivateBus bus;
    // Holds the portal's files and is removed with what is left in it when the test ends.
    QTemporaryDir pictures;
    QDBusConnection portalBus{QString()};
    QDBusConnection appBus{QString()};
    FakeScreenshotPortal portal;
};

TEST_F(PortalScreenCaptureTest, CutsTheAreaFromThePortalsPictureAndDeletesTheFile) {
    portal.publishOn(portalBus);
    // The callback gives the size of the X11 screen, which the capture compares with the
    // picture's. Here both are 400 x 300, so the area is cut as it stands.
    PortalScreenAreaCapture capture([] { return QSize(400, 300); }, appBus);
    for (bool early : {true, false}) {
        SCOPED_TRACE(early ? "answer before the reply" : "answer after the reply");
        portal.answerBeforeReply = early;
        const std::optional<QImage> image = grab(capture, QRect(100, 100, 80, 40));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(80, 40));
        // The area starts at (100, 100), so its pixel (50, 20) is (150, 120) of the picture,
        // inside the red square.
        EXPECT_EQ(image->pixel(50, 20), qRgb(200, 10, 10));
        EXPECT_FALSE(QFile::exists(portal.written.last())) << "the portal's file stays behind";
    }
    // Compared as a variant and not through toBool(), which would give false for a missing option
    // too.
    EXPECT_EQ(portal.lastOptions.value("interactive"), QVariant(false));
}

TEST_F(PortalScreenCaptureTest, AScaledOutputIsCutWhereTheAreaLies) {
    portal.publishOn(portalBus);
    // The portal's picture has twice the X11 screen's pixels.
    PortalScreenAreaCapture capture([] { return QSize(200, 150); }, appBus);
    // At a scale of 2 the area covers (100, 100) to (180, 140) of the picture and is brought back
    // to 40 x 20. Its pixel (25, 10) comes from around (150, 120), which is red, and (5, 5) from
    // around (110, 110), which is white.
    const std::optional<QImage> image = grab(capture, QRect(50, 50, 40, 20));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 20));
    EXPECT_EQ(image->pixel(25, 10), qRgb(200, 10, 10)) << "the red square around (150, 120) of the picture";
    EXPECT_EQ(image->pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(PortalScreenCaptureTest, AnAreaOnTheEdgeOfAFractionallyScaledOutputIsCut) {
    portal.publishOn(portalBus);
    // 603 X11 pixels shown as 604: the scale is not exact in floating point, and rounding the
    // area outwards reached a pixel past the picture.
    portal.screen = QImage(604, 150, QImage::Format_RGB32);
    portal.screen.fill(Qt::white);
    PortalScreenAreaCapture capture([] { return QSize(603, 150); }, appBus);
    // Both areas end at the right and bottom edges: 0 + 603 and 2 + 601 are 603, 0 + 150 and 10 +
    // 140 are 150. Scaled by 604/603, the right edge may land just above 604, and rounding that up
    // gives 605.
    for (const QRect area : {QRect(0, 0, 603, 150), QRect(2, 10, 601, 140)}) {
        SCOPED_TRACE(area.x());
        const std::optional<QImage> image = grab(capture, area);
        ASSERT_TRUE(image) << logs.lines().join('\n').toStdString();
        // The result has the size asked for in X11 pixels, 603 wide for the first area, although
        // the picture has 604.
        EXPECT_EQ(image->size(), area.size());
    }
}

// The same capture object is used with no portal and then with two kinds of refusal. Each gives an
// empty result and no exception, and the log tells them apart.
TEST_F(PortalScreenCaptureTest, ARefusalOrNoPortalAnswersNothingAndSaysWhy) {
    PortalScreenAreaCapture capture([] { return QSize(400, 300); }, appBus);
    EXPECT_FALSE(grab(capture, QRect(0, 0, 10, 10)));
    // Exactly one line, so a failure that is logged twice fails the test as well.
    EXPECT_TRUE(logs.lines().filter("Screen capture through the desktop portal failed: ").size() == 1)
        << logs.lines().join('\n').toStdString();

    portal.publishOn(portalBus);
    portal.response = 1;
    EXPECT_FALSE(grab(capture, QRect(0, 0, 10, 10)));
    EXPECT_TRUE(logs.lines().contains("The desktop portal refused the screenshot (cancelled)"));
    portal.response = 2;
    EXPECT_FALSE(grab(capture, QRect(0, 0, 10, 10)));
    // Code 2 is reported by its number with advice on the permission, where code 1 counts as the
    // user's cancelling. The whole line is compared, so a change of wording has to be made here
    // too.
    EXPECT_TRUE(
        logs.lines().contains("The desktop portal refused the screenshot (response 2); if it asked for "
                              "permission and was denied, it keeps refusing until the permission is "
                              "reset (README: Screenshots in a Wayland session)"));
}

} // namespace
} // namespace inkvale

#include "portal_screen_capture_test.moc"
