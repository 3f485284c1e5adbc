#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace inkvale {

// Keeps at most one of the toolbar's pop-up menus open: a menu that opens announces its id, and
// every other menu-owning control closes its own menu when it hears a different id. A close does
// not clear the id, so re-opening the same menu later announces nothing new and disturbs nobody.
class MenuCoordinator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& activeMenuId() const { return m_activeMenuId; }

    void openMenu(const QString& id);
    void closeAllMenus();

signals:
    void changed();

private:
    std::optional<QString> m_activeMenuId;
};

} // namespace inkvale
