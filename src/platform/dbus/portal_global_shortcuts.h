#pragma once

#include "platform/global_hotkey_facility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

namespace inkvale {

// The text the desktop's shortcut settings read for a combination: modifiers, then the key's
// XKB keysym name, joined by '+' ("CTRL+SHIFT+z", "LOGO+Return").
QString portalTrigger(Key key, const QList<KeyModifier>& modifiers);

// System-wide shortcuts through the desktop's portal (org.freedesktop.portal.GlobalShortcuts),
// for Wayland sessions, where the compositor gives X11 clients no key grabs while one of its own
// windows has the keyboard. The portal binds a session's shortcuts once, so each change of the
// registered set closes the session and binds the whole set in a new one; registrations and
// removals made meanwhile are bound together by the next round. Each shortcut is named after
// its action, so the desktop can remember the keys the user gave it; the configured combination
// goes along as the preferred trigger. A press of a shortcut no longer registered does nothing.
class PortalGlobalShortcuts : public QObject, public GlobalHotkeyFacility {
    Q_OBJECT
public:
    explicit PortalGlobalShortcuts(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    // Whether the desktop's portal offers global shortcuts and opens a session for them (which
    // it closes again); false when there is no answer within timeoutMs.
    static QCoro::Task<bool> offered(QDBusConnection bus, int timeoutMs);
    // Tells a portal that asks unsandboxed programs for it (1.20 and later) which application
    // this is, before any other portal call; older portals do not know the call, which is fine.
    static void registerApplication(QDBusConnection bus, const QString& applicationId);

    QCoro::Task<> registerHotkey(GlobalHotkey hotkey) override;
    QCoro::Task<> unregisterHotkey(QString id) override;
    void setPressedHandler(std::function<void(const QString& id)> handler) override;
    bool bindsSets() const override { return true; }
    QCoro::Task<HotkeyRefusals> registerHotkeySet(QList<GlobalHotkey> hotkeys) override;
    void releaseAll() override;

    // The portal's session now; empty between sessions.
    const QString& session() const { return m_session; }

    // How long the portal may take to open a session, and to bind (it may ask the user first).
    static constexpr int sessionTimeoutMs = 15'000;
    static constexpr int bindTimeoutMs = 120'000;

signals:
    void roundFinished();

private slots:
    void onActivated(const QDBusMessage& message);

private:
    QCoro::Task<> rebind();
    QCoro::Task<> bindOnce();
    void scheduleRebind();
    void closeSession();

    QDBusConnection m_bus;
    std::function<void(const QString& id)> m_pressed;
    QList<GlobalHotkey> m_wanted;
    QString m_session;
    QHash<QString, QString> m_hotkeyOfShortcut; // shortcut id -> hotkey id, as the session holds them
    HotkeyRefusals m_refusals;                  // of the last round, by hotkey id
    bool m_binding = false;
    bool m_again = false;
    bool m_stale = false;
    int m_sessions = 0;
};

} // namespace inkvale
