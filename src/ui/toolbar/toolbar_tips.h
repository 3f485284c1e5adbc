#pragma once

#include "ui/toolbar/toolbar_look.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace inkvale {

class MenuCoordinator;

// Where a toolbar item's tip goes: beside the toolbar, never over the next item. A vertical
// toolbar's tips stand to its right, or to its left when the toolbar is in the right half of its
// display; a horizontal toolbar's below it, or above in the bottom half. Along the toolbar the tip
// is centred on its item and kept within the display. All rectangles in one coordinate system.
QPoint placeToolbarTip(const QRect& toolbar, const QRect& item, const QSize& tip, bool horizontal,
                       const QRect& display, int gap = 8);

// The toolbar items' tips. Each item is attached with the text it shows; resting the pointer on
// it for a moment shows the tip beside the toolbar (placeToolbarTip), and leaving, pressing or an
// opened menu takes it away. While a menu is open no tip shows at all: a tip over the menu's rows
// would hide what the user reaches for next. The tip is a child of the overlay window that never
// takes the pointer.
class ToolbarTips : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 1000;

    ToolbarTips(QWidget* toolbar, MenuCoordinator* menus, QObject* parent = nullptr);
    ~ToolbarTips() override;

    void attach(QWidget* item, std::function<QString()> text);
    void setHorizontal(bool horizontal) { m_horizontal = horizontal; }
    void setLook(const ToolbarLook& look);
    // While a region is chosen the toolbar shows nothing of its hover, tips included.
    void setSuppressed(bool on);
    void hide();

    // Shows item's tip now, as the delay's end would; for tests and pictures.
    void showFor(QWidget* item);
    // The tip shown right now, or none.
    QWidget* shownTip() const;
    QString shownText() const { return m_shownText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Tip;

    QWidget* m_toolbar;
    MenuCoordinator* m_menus;
    QHash<QObject*, std::function<QString()>> m_texts;
    QPointer<QWidget> m_hovered;
    QPointer<Tip> m_tip;
    QString m_shownText;
    QTimer m_delay;
    ToolbarLook m_look;
    bool m_horizontal = false;
    bool m_suppressed = false;
};

} // namespace inkvale
