/*
 * Keeps one portal session at a time bound to the hotkeys in m_wanted. Registrations and removals
 * edit that list, and rebind() runs rounds of bindOnce(), which closes the old session, opens a
 * new one and binds the list as it then stands. A round leaves its outcome in m_hotkeyOfShortcut
 * for what was taken and in m_refusals for what was not. The flags m_binding, m_again and m_stale
 * keep rounds from overlapping and fold changes made meanwhile into a repeat. Coroutines that use
 * members after a co_await first check a QPointer, as the object may be gone by then.
 */
#include "platform/dbus/portal_global_shortcuts.h"

#include "base/log.h"
#include "platform/dbus/portal_request.h"
#include "platform/platform_error.h"

#include <QCoreApplication>
#include <QCoro/QCoroDBusPendingReply>
#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace inkvale {

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One entry of the portal's shortcut lists, a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes the D-Bus structure (sa{sv}). The order of the fields is the wire format, so it must stay
// the same here and in the reading operator below.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

} // namespace
} // namespace inkvale

// Qt needs this at global scope and ahead of the first use of the metatype, which is why the
// namespace closes and opens again around it.
Q_DECLARE_METATYPE(inkvale::PortalShortcut)

namespace inkvale {

namespace {

// The static initialiser runs once per process, however many objects are built. QtDBus must know
// both the structure and the list of it before it can send or read a(sa{sv}).
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(done);
}

// The ranges are computed by offset, so they rely on Key listing a to z, the digits and f1 to f12
// without gaps. For Key::f5 the offset from f1 is 4, and adding 1 gives "F5". A key with no name
// here gives an empty string.
QString keysymName(Key key) {
    const int k = int(key);
    if (key >= Key::a && key <= Key::z)
        return QString(QChar(u'a' + (k - int(Key::a))));
    if (key >= Key::digit0 && key <= Key::digit9)
        return QString(QChar(u'0' + (k - int(Key::digit0))));
    if (key >= Key::f1 && key <= Key::f12)
        return QStringLiteral("F%1").arg(k - int(Key::f1) + 1);
    switch (key) {
    case Key::escape:
        return QStringLiteral("Escape");
    case Key::enter:
        return QStringLiteral("Return");
    case Key::tab:
        return QStringLiteral("Tab");
    case Key::space:
        return QStringLiteral("space");
    case Key::backspace:
        return QStringLiteral("BackSpace");
    case Key::deleteKey:
        return QStringLiteral("Delete");
    case Key::arrowUp:
        return QStringLiteral("Up");
    case Key::arrowDown:
        return QStringLiteral("Down");
    case Key::arrowLeft:
        return QStringLiteral("Left");
    case Key::arrowRight:
        return QStringLiteral("Right");
    case Key::bracketLeft:
        return QStringLiteral("bracketleft");
    case Key::bracketRight:
        return QStringLiteral("bracketright");
    case Key::minus:
        return QStringLiteral("minus");
    case Key::equal:
        return QStringLiteral("equal");
    case Key::comma:
        return QStringLiteral("comma");
    case Key::period:
        return QStringLiteral("period");
    case Key::slash:
        return QStringLiteral("slash");
    case Key::backslash:
        return QStringLiteral("backslash");
    default:
        return {};
    }
}

// The portal names the session as a string, some versions as an object path.
QString sessionHandle(const QVariant& value) {
    // A missing value falls through to toString() and gives an empty string, which callers read as
    // "no session".
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// QtDBus hands a structured value nested in a variant over still packed, as a QDBusArgument, and
// it has to be unpacked by type. A missing value gives an empty list, so bindOnce() then counts
// every shortcut as not taken.
QList<PortalShortcut> shortcutList(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
    return value.value<QList<PortalShortcut>>();
}

} // namespace

QString portalTrigger(Key key, const QList<KeyModifier>& modifiers) {
    QStringList parts;
    // The fixed order makes the text independent of the order in the caller's list: shift, control
    // with z and control, shift with z both give "CTRL+SHIFT+z".
    const std::pair<KeyModifier, const char*> order[] = {{KeyModifier::control, "CTRL"},
                                                         {KeyModifier::alt, "ALT"},
                                                         {KeyModifier::shift, "SHIFT"},
                                                         {KeyModifier::meta, "LOGO"}};
    for (const auto& [modifier, name] : order) {
        if (modifiers.contains(modifier))
            parts.append(QLatin1String(name));
    }
    parts.append(keysymName(key));
    return parts.join(QLatin1Char('+'));
}

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    // Has to come before the first BindShortcuts call, whose shortcut list QtDBus could not
    // marshal otherwise.
    registerTypes();
    // The whole message: QtDBus would not match a slot taking the timestamp as qulonglong.
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    closeSession();
}

QCoro::Task<bool> PortalGlobalShortcuts::offered(QDBusConnection bus, int timeoutMs) {
    if (!bus.isConnected())
        co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    // The two steps share one time budget: with timeoutMs 2000 and a version answer after 300 ms,
    // 1700 ms are left to open the session.
    QElapsedTimer waited;
    waited.start();
    const QDBusPendingReply<QDBusVariant> reply = bus.asyncCall(get, timeoutMs);
    co_await reply;
    // A version that is missing or not a number converts to 0 and counts as not offered.
    if (reply.isError() || reply.value().variant().toUInt() < 1)
        co_return false;
    // A portal may list the interface for a back end that cannot serve it (one of another
    // desktop, without that desktop's shortcut service): only a session it opens tells.
    QDBusMessage create = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                         QStringLiteral("CreateSession"));
    const QVariantMap options{{QStringLiteral("session_handle_token"), QStringLiteral("inkvale_probe")}};
    // Kept at 1 or more, because QtDBus reads a timeout of -1 as its own default rather than as
    // time used up.
    const int left = std::max(1, timeoutMs - int(waited.elapsed()));
    const PortalReply created = co_await requestFromPortal(bus, create, options, left);
    const QString session = sessionHandle(created.results.value(QStringLiteral("session_handle")));
    // The probe session is closed as soon as its name is known, without waiting for a reply, so
    // that asking leaves no session open.
    if (!session.isEmpty())
        bus.send(QDBusMessage::createMethodCall(portalService, session,
                                                QStringLiteral("org.freedesktop.portal.Session"),
                                                QStringLiteral("Close")));
    co_return created.granted() && !session.isEmpty();
}

// Sends the call and returns at once. The outcome reaches nobody but the log, so a failure here
// does not stop the caller.
void PortalGlobalShortcuts::registerApplication(QDBusConnection bus, const QString& applicationId) {
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                       QStringLiteral("Register"));
    call << applicationId << QVariantMap();
    // Owned by the application object, since this static method has no object of its own to hold
    // the watcher; it deletes itself once the call has finished.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        const QDBusError::ErrorType type = watcher->error().type();
        // A portal from before the registry, or none at all: nothing to tell.
        if (type == QDBusError::UnknownMethod || type == QDBusError::UnknownInterface ||
            type == QDBusError::UnknownObject || type == QDBusError::ServiceUnknown)
            return;
        logLine(QStringLiteral("The desktop portal did not take Inkvale's application id: ") +
                watcher->error().message());
    });
}

QCoro::Task<> PortalGlobalShortcuts::registerHotkey(GlobalHotkey hotkey) {
    // Copied before hotkey is moved into the list, as the id is needed afterwards to look up the
    // refusal.
    const QString id = hotkey.id;
    // Named: g++ 12 cannot keep an initializer list's array in an awaited call's arguments.
    QList<GlobalHotkey> one;
    one.append(std::move(hotkey));
    const HotkeyRefusals refusals = co_await registerHotkeySet(std::move(one));
    if (const auto refusal = refusals.constFind(id); refusal != refusals.constEnd())
        throw PlatformError(*refusal);
}

// Returns without waiting for the desktop: onActivated() checks m_wanted, so presses stop counting
// at once even while the old session still holds the shortcut. An id that was not registered
// changes nothing and starts no round.
QCoro::Task<> PortalGlobalShortcuts::unregisterHotkey(QString id) {
    const qsizetype before = m_wanted.size();
    m_wanted.removeIf([&](const GlobalHotkey& h) { return h.id == id; });
    if (m_wanted.size() != before)
        scheduleRebind();
    co_return;
}

void PortalGlobalShortcuts::releaseAll() {
    m_wanted.clear();
    // A timer left by scheduleRebind() then finds nothing to do. Closing the session is enough
    // here, as there is no set left to bind.
    m_stale = false;
    closeSession();
}

void PortalGlobalShortcuts::setPressedHandler(std::function<void(const QString& id)> handler) {
    m_pressed = std::move(handler);
}

// The hotkeys are taken by value because the coroutine still reads them after the wait, when the
// caller's list may be gone. An id already registered is replaced, and of two entries with the
// same id in one set the later one stays.
QCoro::Task<HotkeyRefusals> PortalGlobalShortcuts::registerHotkeySet(QList<GlobalHotkey> hotkeys) {
    for (const GlobalHotkey& hotkey : hotkeys) {
        m_wanted.removeIf([&](const GlobalHotkey& h) { return h.id == hotkey.id; });
        m_wanted.append(hotkey);
    }
    QPointer<PortalGlobalShortcuts> self(this);
    co_await rebind();
    HotkeyRefusals refusals;
    // The object is gone, so only the parameter and locals may be touched. Each hotkey is reported
    // as refused, so the caller does not take it for registered.
    if (!self) {
        for (const GlobalHotkey& hotkey : hotkeys)
            refusals.insert(hotkey.id, QStringLiteral("Inkvale is closing"));
        co_return refusals;
    }
    // The last round covered the whole of m_wanted, so m_refusals may name hotkeys of other
    // callers; only those asked for here are passed on.
    for (const GlobalHotkey& hotkey : hotkeys) {
        if (const auto refusal = m_refusals.constFind(hotkey.id); refusal != m_refusals.constEnd())
            refusals.insert(hotkey.id, *refusal);
    }
    co_return refusals;
}

// Removing two hotkeys and registering a third in one turn queues two timers, but the
// registration's rebind() clears m_stale and both find nothing to do: one round instead of three.
// Without the registration the first timer binds and the second does nothing.
void PortalGlobalShortcuts::scheduleRebind() {
    m_stale = true;
    if (m_binding) {
        m_again = true;
        return;
    }
    // Removals come one by one and are usually followed by a registration, which binds anyway:
    // a round of its own runs only when none came in this turn.
    QTimer::singleShot(0, this, [this] {
        if (m_stale && !m_binding)
            rebind();
    });
}

QCoro::Task<> PortalGlobalShortcuts::rebind() {
    // Cleared before anything is awaited: this call, or the round already running, takes in the
    // changes made so far.
    m_stale = false;
    // Waits for the end of the whole loop, not just the current pass. As m_again forces another
    // pass, the caller's change has been through bindOnce() by the time it reads m_refusals.
    if (m_binding) {
        m_again = true;
        co_await qCoro(this, &PortalGlobalShortcuts::roundFinished);
        co_return;
    }
    m_binding = true;
    QPointer<PortalGlobalShortcuts> self(this);
    // Each pass binds m_wanted afresh, so any number of changes made during one pass cost a single
    // further pass.
    do {
        m_again = false;
        co_await bindOnce();
        if (!self)
            co_return;
    } while (m_again);
    // What the desktop refused is not registered: the next round does not ask for it again.
    m_wanted.removeIf([&](const GlobalHotkey& h) { return m_refusals.contains(h.id); });
    // Reset before the signal, so that code the signal resumes can start a round of its own
    // instead of waiting for one that has ended.
    m_binding = false;
    emit roundFinished();
}

QCoro::Task<> PortalGlobalShortcuts::bindOnce() {
    // A copy, since m_wanted can change during the waits below. The answers must be matched
    // against what was actually sent; later changes belong to the next pass.
    const QList<GlobalHotkey> wanted = m_wanted;
    closeSession();
    m_refusals.clear();
    // With nothing wanted, closing the old session was the whole job.
    if (wanted.isEmpty())
        co_return;
    QPointer<PortalGlobalShortcuts> self(this);
    const auto refuseAll = [&](const QString& reason) {
        for (const GlobalHotkey& hotkey : wanted)
            m_refusals.insert(hotkey.id, reason);
    };

    QDBusMessage create = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                         QStringLiteral("CreateSession"));
    // The counter gives each session of this object its own token: inkvale_shortcuts1, then
    // inkvale_shortcuts2.
    const QVariantMap sessionOptions{
        {QStringLiteral("session_handle_token"), QStringLiteral("inkvale_shortcuts%1").arg(++m_sessions)}};
    const PortalReply created = co_await requestFromPortal(m_bus, create, sessionOptions, sessionTimeoutMs);
    if (!self)
        co_return;
    const QString session = sessionHandle(created.results.value(QStringLiteral("session_handle")));
    if (!created.granted() || session.isEmpty()) {
        const QString reason = QStringLiteral("the desktop portal opened no shortcuts session (%1)")
                                   .arg(created.granted() ? QStringLiteral("no session named")
                                                          : created.describe(sessionTimeoutMs));
        logLine(QStringLiteral("Global shortcuts through the desktop portal failed: ") + reason);
        refuseAll(reason);
        co_return;
    }
    // Stored before binding, so that closeSession() can end the session while the user is still
    // being asked. Presses are ignored until then, as m_hotkeyOfShortcut is still empty.
    m_session = session;

    QList<PortalShortcut> shortcuts;
    QHash<QString, QString> hotkeyOfShortcut;
    QHash<QString, qsizetype> indexOfShortcut;
    for (const GlobalHotkey& hotkey : wanted) {
        // The action's name is preferred, as it is what the desktop remembers keys by; the hotkey
        // id stands in when there is none.
        const QString shortcutId = hotkey.name.isEmpty() ? hotkey.id : hotkey.name;
        hotkeyOfShortcut.insert(shortcutId, hotkey.id);
        PortalShortcut shortcut{
            shortcutId,
            {{QStringLiteral("description"), hotkey.description.isEmpty() ? shortcutId : hotkey.description},
             {QStringLiteral("preferred_trigger"), portalTrigger(hotkey.key, hotkey.modifiers)}}};
        // One action asked for twice (a new set while an older one still waits for the desktop):
        // the later asking holds, as the desktop takes each id once.
        if (const auto at = indexOfShortcut.constFind(shortcutId); at != indexOfShortcut.constEnd()) {
            // Two hotkeys named "x" share one slot: the second overwrites entry 0 and the list
            // stays at one. hotkeyOfShortcut has by now been pointed at the second id as well.
            shortcuts[*at] = std::move(shortcut);
        } else {
            indexOfShortcut.insert(shortcutId, shortcuts.size());
            shortcuts.append(std::move(shortcut));
        }
    }
    QDBusMessage bind = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The argument order is the portal's: session, shortcuts, parent window (none given), and then
    // the options, which requestFromPortal() appends.
    bind << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts) << QString();
    const QVariantMap bindOptions;
    const PortalReply bound = co_await requestFromPortal(m_bus, bind, bindOptions, bindTimeoutMs);
    if (!self)
        co_return;
    if (m_session != session)
        co_return; // closed meanwhile: a newer round binds
    if (!bound.granted()) {
        const QString reason =
            QStringLiteral("the desktop did not bind it (%1)").arg(bound.describe(bindTimeoutMs));
        logLine(QStringLiteral("Global shortcuts through the desktop portal failed: ") + reason);
        refuseAll(reason);
        closeSession();
        co_return;
    }
    // A granted reply may still leave some shortcuts out. If a and b were asked for and only a is
    // listed, a is mapped for onActivated() and b is refused.
    QSet<QString> taken;
    for (const PortalShortcut& shortcut : shortcutList(bound.results.value(QStringLiteral("shortcuts"))))
        taken.insert(shortcut.id);
    for (auto it = hotkeyOfShortcut.cbegin(); it != hotkeyOfShortcut.cend(); ++it) {
        if (taken.contains(it.key()))
            m_hotkeyOfShortcut.insert(it.key(), it.value());
        else
            m_refusals.insert(it.value(), QStringLiteral("the desktop did not take this shortcut"));
    }
}

// Forgets the mapping even when no session is open, so no press can be matched to an old binding.
// Close is sent without waiting for a reply.
void PortalGlobalShortcuts::closeSession() {
    m_hotkeyOfShortcut.clear();
    if (m_session.isEmpty())
        return;
    // Emptied before the message goes out. A bindOnce() still waiting on this session sees that
    // m_session differs and leaves its results unused.
    const QString session = std::exchange(m_session, QString());
    if (!m_bus.isConnected())
        return;
    m_bus.send(QDBusMessage::createMethodCall(
        portalService, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList arguments = message.arguments();
    // Session and shortcut id are all that is read; a shorter message is ignored.
    if (arguments.size() < 2)
        return;
    const QDBusObjectPath session = arguments.at(0).value<QDBusObjectPath>();
    const QString shortcutId = arguments.at(1).toString();
    // A press from a session already closed can still be on its way, and the signal is not
    // subscribed per session, so the handle has to match the current one.
    if (m_session.isEmpty() || session.path() != m_session)
        return;
    const auto hotkey = m_hotkeyOfShortcut.constFind(shortcutId);
    if (hotkey == m_hotkeyOfShortcut.constEnd())
        return;
    // Taken out since the session was bound: its press belongs to nobody now.
    const QString id = *hotkey;
    if (std::none_of(m_wanted.cbegin(), m_wanted.cend(), [&](const GlobalHotkey& h) { return h.id == id; }))
        return;
    const auto handler = m_pressed; // the handler may replace itself
    if (handler)
        handler(id);
}

} // namespace inkvale
