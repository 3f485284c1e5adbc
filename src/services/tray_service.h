#pragma once

#include <QObject>
#include <QString>

namespace inkvale {

// The tray's side of the program: one per process. It announces what the user picked as
// plain action values ("toggle_toolbar", "exit", ...) and is told the menu's state back.
// The icon and its menu are added on top of this stream; until then the stream stays quiet.
class TrayService : public QObject {
    Q_OBJECT
public:
    static TrayService& instance();

    void init();
    void updateContextMenuState(bool toolbarCollapsed, bool toolbarHorizontal);

    bool isToolbarCollapsed() const { return m_toolbarCollapsed; }
    bool isToolbarHorizontal() const { return m_toolbarHorizontal; }

signals:
    void action(const QString& value);

private:
    TrayService() = default;

    bool m_toolbarCollapsed = false;
    bool m_toolbarHorizontal = false;
};

} // namespace inkvale
