#pragma once

#include "platform/color_scheme_source.h"

#include <QDBusConnection>

#include <qcoro/qcorotask.h>

#include <optional>

class QDBusVariant;

namespace inkvale {

// Follows the desktop's light or dark preference through the desktop portal's settings
// (org.freedesktop.appearance color-scheme) on the session bus. When no portal answers, or it
// has no preference, the application palette decides and its changes are followed.
//
// Nothing here blocks: the first reading is an asynchronous call, and until it answers the
// palette decides.
class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject* parent = nullptr);
    // bus: where to look for the portal (tests pass a private bus).
    explicit PortalColorScheme(const QDBusConnection& bus, QObject* parent = nullptr);

    Brightness brightness() const override { return m_brightness; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QCoro::Task<> readPortal();
    void setPortalValue(const QVariant& value);
    void refresh();

    QDBusConnection m_bus;
    // The portal's own answer; none while it has no preference or cannot be reached.
    std::optional<Brightness> m_portalPreference;
    Brightness m_brightness;
};

} // namespace inkvale
