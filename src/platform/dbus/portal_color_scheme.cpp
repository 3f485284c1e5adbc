#include "platform/dbus/portal_color_scheme.h"

#include "base/log.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

#include <qcoro/qcorodbus.h>

namespace inkvale {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

QDBusMessage readMessage(const QString& method) {
    QDBusMessage m = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    m << appearanceGroup << colorSchemeKey;
    return m;
}

// The colour-scheme number, unwrapped from however many variants carry it (Read nests it in
// two, ReadOne and the change signal in one); none when it is not a number.
std::optional<uint> schemeNumber(QVariant v) {
    while (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    if (v.metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return v.toUInt();
}

// 1 asks for dark, 2 for light; 0 (and anything a later portal may add) is no preference.
std::optional<Brightness> preferenceOf(std::optional<uint> number) {
    if (number == 1u)
        return Brightness::dark;
    if (number == 2u)
        return Brightness::light;
    return std::nullopt;
}

Brightness paletteBrightness() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark
                                                                                : Brightness::light;
}

void logUnavailable(const QString& detail) {
    logLine(QStringLiteral("Desktop colour scheme unavailable, following the palette: ") + detail);
}

} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent)
    : PortalColorScheme(QDBusConnection::sessionBus(), parent) {}

PortalColorScheme::PortalColorScheme(const QDBusConnection& bus, QObject* parent)
    : ColorSchemeSource(parent), m_bus(bus), m_brightness(paletteBrightness()) {
    // Qt 6.4 announces a new application palette only as an event sent to the application
    // object (the paletteChanged signal is deprecated). A filter there also sees the events of
    // every other object, so eventFilter() tests the event type before anything else.
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // QtDBus finds the slot's parameter types by name, and QDBusVariant has no name until it
    // is registered: without this the subscription fails in a process that has not yet used it.
    qRegisterMetaType<QDBusVariant>();
    // Listen before asking, so that no change falls between the answer and the subscription.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readPortal();
}

QCoro::Task<> PortalColorScheme::readPortal() {
    QPointer<PortalColorScheme> self(this);
    QDBusMessage reply = co_await m_bus.asyncCall(readMessage(QStringLiteral("ReadOne")));
    // ReadOne is newer; portals that lack it answer Read, with the value nested one level deeper.
    if (self && reply.type() == QDBusMessage::ErrorMessage &&
        QDBusError(reply).type() == QDBusError::UnknownMethod)
        reply = co_await m_bus.asyncCall(readMessage(QStringLiteral("Read")));
    if (!self)
        co_return;

    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QDBusError error(reply);
        logUnavailable(error.message().isEmpty() ? error.name() : error.message());
        co_return;
    }
    const std::optional<uint> number = schemeNumber(reply.arguments().value(0));
    if (!number) {
        logUnavailable(QStringLiteral("the answer is not a number"));
        co_return;
    }
    m_portalPreference = preferenceOf(number);
    refresh();
}

void PortalColorScheme::onSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    m_portalPreference = preferenceOf(schemeNumber(value.variant()));
    refresh();
}

bool PortalColorScheme::eventFilter(QObject* watched, QEvent* event) {
    // Only the application's own palette matters; while the portal has a preference, refresh()
    // finds nothing changed.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        refresh();
    return false;
}

void PortalColorScheme::refresh() {
    const Brightness now = m_portalPreference.value_or(paletteBrightness());
    if (now == m_brightness)
        return;
    m_brightness = now;
    emit brightnessChanged(now);
}

} // namespace inkvale
