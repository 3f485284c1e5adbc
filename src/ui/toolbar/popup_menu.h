#pragma once

#include "ui/toolbar/menu_placement.h"
#include "ui/toolbar/toolbar_look.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace inkvale {

class MenuCoordinator;
class PopupPanel;
class PopupShadow;

// How an owner's panel is sized and placed.
struct PopupMenuMetrics {
    int panelWidth = 160;
    int assumedHeight = 150; // only for deciding the side; the panel takes its content's height
    int contentPadding = 8;
    int verticalStartOffset = -4; // vertical toolbar
};

// The pop-up panel of one menu-owning control (a group button, the settings button, the colour
// and width selectors). The owner holds one as a member, anchored at itself, and says when the
// pointer is over it; this class does the rest:
// - the panel is a child of the anchor's window raised above everything in it, placed on the
//   side with room (`placeMenu`) and kept beside the anchor while the anchor or its ancestors move;
// - a press outside the panel and the anchor closes it and still goes on to what lies below
//   (an application event filter that never swallows the event); presses on the panel stay there;
// - the pointer leaving the panel, or the owner calling `scheduleLeaveCheck`, closes it 300 ms
//   later unless the pointer is back over the anchor or the panel;
// - a coordinator announcing another menu id closes it (an owner without a menu id ignores the
//   coordinator);
// - `onOpened` and `onClosed` are called exactly once per opening, also when the owner goes away
//   with its menu open or the anchor is hidden.
class PopupMenu : public QObject {
    Q_OBJECT
public:
    // Builds the panel's content; `close` closes this menu (rows call it after their action).
    using Builder = std::function<QWidget*(std::function<void()> close)>;

    PopupMenu(QWidget* anchor, PopupMenuMetrics metrics);
    ~PopupMenu() override;

    void setMetrics(PopupMenuMetrics metrics) { m_metrics = metrics; }
    // Listens to `coordinator` (none: to nothing) under `menuId` (none: ignores its notices).
    void setCoordinator(MenuCoordinator* coordinator, std::optional<QString> menuId);
    void setCallbacks(std::function<void()> onOpened, std::function<void()> onClosed);
    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setOrientation(Qt::Orientation orientation) { m_orientation = orientation; }
    // Restyles an open panel at once.
    void setLook(const ToolbarLook& look);

    // Shows the menu; does nothing and answers false when it is open already or has no builder.
    bool open(bool pinned);
    // Closes the menu; does nothing when it is closed.
    void close();
    // Builds an open panel's content anew (its highlights follow the drawing and the settings).
    void rebuild();

    bool isOpen() const { return m_open; }
    bool isPinned() const { return m_pinned; }
    bool isOverMenu() const { return m_overMenu; }
    bool isAnchorHovered() const { return m_anchorHovered; }
    MenuSide side() const { return m_placement.side; }
    // The open panel (none while closed); for owners' and tests' eyes only.
    QWidget* panel() const;

    // The owner's hover flag, read by the leave checks when they fire.
    void setAnchorHovered(bool hovered) { m_anchorHovered = hovered; }
    // Starts a 300 ms check that closes the menu unless the pointer is over the anchor or panel.
    void scheduleLeaveCheck();

signals:
    // After the panel is shown and before `onOpened`; after `onClosed`. For owners that restyle
    // themselves while their menu is open.
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCoordinatorChanged();
    void onAnyPress(QObject* receiver, QEvent* event);
    void place();
    void watchAnchorChain();
    void unwatchAnchorChain();
    QRect anchorRectInWindow() const;

    QPointer<QWidget> m_anchor;
    PopupMenuMetrics m_metrics;
    ToolbarLook m_look;
    Qt::Orientation m_orientation = Qt::Horizontal;
    Builder m_builder;
    std::function<void()> m_onOpened;
    std::function<void()> m_onClosed;
    QPointer<MenuCoordinator> m_coordinator;
    std::optional<QString> m_menuId;
    QMetaObject::Connection m_coordinatorConnection;

    bool m_open = false;
    bool m_pinned = false;
    bool m_overMenu = false;
    bool m_anchorHovered = false;
    bool m_destroying = false;
    int m_generation = 0; // counts openings, so a leave check of an earlier one does nothing
    MenuPlacement m_placement;
    QPointer<PopupPanel> m_panel;
    QPointer<PopupShadow> m_shadow;
    std::vector<QPointer<QWidget>> m_watched;
    QObject* m_pressWatcher = nullptr;
};

} // namespace inkvale
