/*
 * Remembers the id of the menu opened last and emits changed() only when that id changes.
 */
#include "ui/toolbar/menu_coordinator.h"

namespace inkvale {

void MenuCoordinator::openMenu(const QString& id) {
    if (m_activeMenuId == id)
        return;
    m_activeMenuId = id;
    emit changed();
}

void MenuCoordinator::closeAllMenus() {
    if (!m_activeMenuId)
        return;
    m_activeMenuId.reset();
    emit changed();
}

} // namespace inkvale
