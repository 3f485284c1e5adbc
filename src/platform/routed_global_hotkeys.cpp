/*
 * Splits hotkeys between two facilities by action name and remembers, per hotkey id, which one
 * accepted it, so that a later release by id reaches the right facility. An id enters m_holder
 * only after its facility has accepted it, singly or as part of a set. Both facilities are held by
 * reference and must outlive this object.
 */
#include "platform/routed_global_hotkeys.h"

#include <utility>

namespace inkvale {

RoutedGlobalHotkeys::RoutedGlobalHotkeys(GlobalHotkeyFacility& wide, GlobalHotkeyFacility& near,
                                         QSet<QString> wideActions)
    : m_wide(wide), m_near(near), m_wideActions(std::move(wideActions)) {}

QCoro::Task<> RoutedGlobalHotkeys::registerHotkey(GlobalHotkey hotkey) {
    GlobalHotkeyFacility& facility = facilityFor(hotkey);
    // Copied first because the move below leaves hotkey.id unspecified. If the facility throws,
    // the insert is skipped.
    const QString id = hotkey.id;
    co_await facility.registerHotkey(std::move(hotkey));
    m_holder.insert(id, &facility);
}

QCoro::Task<> RoutedGlobalHotkeys::unregisterHotkey(QString id) {
    // Taken out before the wait, so a second call for the same id finds nullptr and does nothing,
    // like an id without a holder.
    GlobalHotkeyFacility* facility = m_holder.take(id);
    if (facility)
        co_await facility->unregisterHotkey(std::move(id));
}

void RoutedGlobalHotkeys::setPressedHandler(std::function<void(const QString& id)> handler) {
    m_wide.setPressedHandler(handler);
    m_near.setPressedHandler(std::move(handler));
}

QCoro::Task<HotkeyRefusals> RoutedGlobalHotkeys::registerHotkeySet(QList<GlobalHotkey> hotkeys) {
    QList<GlobalHotkey> wide;
    QList<GlobalHotkey> near;
    for (GlobalHotkey& hotkey : hotkeys)
        (m_wideActions.contains(hotkey.name) ? wide : near).append(std::move(hotkey));
    HotkeyRefusals refusals;
    // Each facility in its own way: a set for one that binds sets, one by one for the other.
    co_await registerPart(m_wide, std::move(wide), refusals);
    co_await registerPart(m_near, std::move(near), refusals);
    co_return refusals;
}

QCoro::Task<> RoutedGlobalHotkeys::registerPart(GlobalHotkeyFacility& facility, QList<GlobalHotkey> part,
                                                HotkeyRefusals& refusals) {
    if (part.isEmpty())
        co_return;
    // Passed as a copy, not moved: the loop below still needs the ids.
    const HotkeyRefusals refused = co_await facility.registerHotkeySet(part);
    for (const GlobalHotkey& hotkey : std::as_const(part)) {
        if (refused.contains(hotkey.id))
            refusals.insert(hotkey.id, refused.value(hotkey.id));
        else
            m_holder.insert(hotkey.id, &facility);
    }
}

void RoutedGlobalHotkeys::releaseAll() {
    m_holder.clear();
    m_wide.releaseAll();
    m_near.releaseAll();
}

} // namespace inkvale
