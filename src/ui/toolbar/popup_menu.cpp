#include "ui/toolbar/popup_menu.h"

#include "ui/toolbar/box_shadow.h"
#include "ui/toolbar/menu_coordinator.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace inkvale {

namespace {

constexpr qreal panelRadius = 12;

BoxShadow panelShadow(const ToolbarLook& look, bool anchorInRightHalf) {
    // The shadow falls away from the window's nearer side edge.
    return BoxShadow{look.panelShadow(), 12, 1, QPointF(anchorInRightHalf ? -2 : 2, 2)};
}

// Sees every press in the program while a menu is open, and never keeps one: the press still
// reaches whatever it was meant for.
class PressWatcher : public QObject {
public:
    PressWatcher(std::function<void(QObject*, QEvent*)> onPress, QObject* parent)
        : QObject(parent), m_onPress(std::move(onPress)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
            m_onPress(watched, event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_onPress;
};

// The panel's inside, opaque: a row's hover animation repaints only this, never the window's
// content below the panel.
class PanelContent : public QWidget {
public:
    explicit PanelContent(QColor background, QWidget* parent) : QWidget(parent), m_background(background) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    void setBackground(QColor background) {
        m_background = background;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
    }

private:
    QColor m_background;
};

} // namespace

// The rounded frame with its border; presses on it stay on it.
class PopupPanel : public QWidget {
public:
    PopupPanel(const ToolbarLook& look, int padding, QWidget* parent) : QWidget(parent), m_look(look) {
        setObjectName(QStringLiteral("popupPanel"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        m_content = new PanelContent(look.panelBackground(), this);
        layout->addWidget(m_content);
    }

    void setBody(QWidget* body) {
        auto* layout = m_content->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        if (body) {
            layout->addWidget(body);
            // Qt would show a child added to a shown panel only on the next turn, and a hidden
            // child measures nothing.
            body->show();
        }
        // Measured at once (placing needs the new height), not at the next layout pass.
        layout->invalidate();
        m_content->updateGeometry();
        this->layout()->invalidate();
    }

    void setLook(const ToolbarLook& look) {
        m_look = look;
        m_content->setBackground(look.panelBackground());
        update();
    }

    int heightFor(int width) const {
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : -1;
        return h > 0 ? h : layout()->totalSizeHint().height();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_look.panelBorder(), 1));
        painter.setBrush(m_look.panelBackground());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius - 0.5,
                                panelRadius - 0.5);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    ToolbarLook m_look;
    PanelContent* m_content = nullptr;
};

// The panel's shadow, a sibling just below it that the pointer passes through.
class PopupShadow : public QWidget {
public:
    explicit PopupShadow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Covers `panel` (window coordinates) and as far around it as `shadow` reaches.
    void follow(const QRect& panel, const BoxShadow& shadow) {
        m_shadow = shadow;
        const int reach = int(std::ceil(shadow.extent()));
        m_panelInside = QRect(QPoint(reach, reach), panel.size());
        setGeometry(panel.adjusted(-reach, -reach, reach, reach));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Only around the panel: the panel itself covers the rest.
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(QRectF(m_panelInside).adjusted(1, 1, -1, -1), panelRadius, panelRadius);
        painter.setClipPath(outside.subtracted(inside));
        paintBoxShadow(painter, m_panelInside, panelRadius, m_shadow);
    }

private:
    BoxShadow m_shadow;
    QRect m_panelInside;
};

PopupMenu::PopupMenu(QWidget* anchor, PopupMenuMetrics metrics) : m_anchor(anchor), m_metrics(metrics) {
    if (anchor)
        connect(anchor, &QObject::destroyed, this, [this] { close(); });
}

PopupMenu::~PopupMenu() {
    // The owner is going away: its menu goes too, and whoever counts open menus hears of it.
    // Nothing of the owner is told (openChanged), since parts of it may already be gone.
    m_destroying = true;
    close();
}

void PopupMenu::setCoordinator(MenuCoordinator* coordinator, std::optional<QString> menuId) {
    m_menuId = std::move(menuId);
    if (coordinator == m_coordinator)
        return;
    disconnect(m_coordinatorConnection);
    m_coordinator = coordinator;
    if (coordinator)
        m_coordinatorConnection =
            connect(coordinator, &MenuCoordinator::changed, this, &PopupMenu::onCoordinatorChanged);
}

void PopupMenu::setCallbacks(std::function<void()> onOpened, std::function<void()> onClosed) {
    m_onOpened = std::move(onOpened);
    m_onClosed = std::move(onClosed);
}

void PopupMenu::setLook(const ToolbarLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    if (m_panel)
        m_panel->setLook(look);
    place();
}

QWidget* PopupMenu::panel() const {
    return m_open ? m_panel.data() : nullptr;
}

bool PopupMenu::open(bool pinned) {
    if (m_open || !m_builder || !m_anchor)
        return false;
    QWidget* window = m_anchor->window();
    m_open = true;
    m_pinned = pinned;
    m_overMenu = false;
    ++m_generation;

    m_shadow = new PopupShadow(window);
    m_panel = new PopupPanel(m_look, m_metrics.contentPadding, window);
    m_panel->installEventFilter(this);
    rebuild();
    place();
    m_shadow->show();
    m_panel->show();
    m_shadow->raise();
    m_panel->raise();

    watchAnchorChain();
    m_pressWatcher =
        new PressWatcher([this](QObject* receiver, QEvent* event) { onAnyPress(receiver, event); }, this);
    qApp->installEventFilter(m_pressWatcher);

    const QPointer<PopupMenu> self(this);
    const int generation = m_generation;
    emit openChanged(true);
    if (self && m_onOpened)
        m_onOpened();
    // A callback may have closed the menu again; then there is nothing to announce.
    if (self && m_open && m_generation == generation && m_menuId && m_coordinator)
        m_coordinator->openMenu(*m_menuId);
    return true;
}

void PopupMenu::close() {
    if (!m_open)
        return;
    m_open = false;
    m_pinned = false;
    m_overMenu = false;
    if (m_pressWatcher) {
        qApp->removeEventFilter(m_pressWatcher);
        m_pressWatcher->deleteLater();
        m_pressWatcher = nullptr;
    }
    unwatchAnchorChain();
    // Later, not now: the close may come from a press on one of the panel's own rows.
    for (QWidget* widget : {static_cast<QWidget*>(m_panel.data()), static_cast<QWidget*>(m_shadow.data())}) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    }
    m_panel = nullptr;
    m_shadow = nullptr;

    const QPointer<PopupMenu> self(this);
    if (m_onClosed)
        m_onClosed();
    if (self && !m_destroying)
        emit openChanged(false);
}

void PopupMenu::rebuild() {
    if (!m_open || !m_panel || !m_builder)
        return;
    const QPointer<PopupPanel> panel = m_panel;
    const QPointer<PopupMenu> self(this);
    auto closeThis = [self, panel] {
        // A row of a panel that has since closed (and maybe reopened) closes nothing.
        if (self && panel && self->m_panel == panel)
            self->close();
    };
    m_panel->setBody(m_builder(closeThis));
    place();
}

void PopupMenu::scheduleLeaveCheck() {
    if (!m_open)
        return;
    const int generation = m_generation;
    // The timer belongs to this object, so it dies with the owner; it judges the state it finds.
    QTimer::singleShot(menuLeaveDelayMs, this, [this, generation] {
        if (m_open && m_generation == generation && m_anchor && menuLeaveCloses(m_anchorHovered, m_overMenu))
            close();
    });
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Enter:
            m_overMenu = true;
            break;
        case QEvent::Leave:
            m_overMenu = false;
            scheduleLeaveCheck();
            break;
        case QEvent::LayoutRequest:
            // The content grew or shrank after a rebuild of its own.
            QTimer::singleShot(0, this, [this] { place(); });
            break;
        default:
            break;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        place();
        break;
    case QEvent::Hide:
        // A panel beside a button that is no longer shown points at nothing.
        if (watched == m_anchor)
            close();
        break;
    default:
        break;
    }
    return false;
}

void PopupMenu::onCoordinatorChanged() {
    if (!m_open || !m_menuId || !m_coordinator)
        return;
    if (m_coordinator->activeMenuId() != m_menuId)
        close();
}

void PopupMenu::onAnyPress(QObject* receiver, QEvent* event) {
    if (!m_open || !receiver->isWidgetType() || !m_panel)
        return;
    const auto* widget = static_cast<const QWidget*>(receiver);
    const auto* pointer = static_cast<const QPointerEvent*>(event);
    if (pointer->points().isEmpty())
        return;
    // Judged by where the press is, not by who receives it: a press the receiver ignores travels
    // on to its parents, and each of them must come to the same answer.
    const QPoint at = pointer->points().first().globalPosition().toPoint();
    const bool sameWindow = widget->window() == m_panel->window();
    auto covers = [at](const QWidget* w) {
        return w && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(at);
    };
    // Presses on the panel are the panel's; presses on the button are its owner's, which opens
    // and closes its own menu.
    if (sameWindow && (covers(m_panel) || (m_anchor && m_anchor->isVisible() && covers(m_anchor))))
        return;
    close();
}

QRect PopupMenu::anchorRectInWindow() const {
    QWidget* window = m_anchor->window();
    return QRect(m_anchor->mapTo(window, QPoint(0, 0)), m_anchor->size());
}

void PopupMenu::place() {
    if (!m_open || !m_panel || !m_anchor)
        return;
    QWidget* window = m_panel->parentWidget();
    MenuPlacementRequest request;
    request.window = window->size();
    if (m_anchor == window || m_anchor->isVisibleTo(window))
        request.anchor = anchorRectInWindow();
    request.orientation = m_orientation;
    request.panelWidth = m_metrics.panelWidth;
    request.assumedHeight = m_metrics.assumedHeight;
    request.verticalStartOffset = m_metrics.verticalStartOffset;
    m_placement = placeMenu(request);

    const QSize size(m_metrics.panelWidth, m_panel->heightFor(m_metrics.panelWidth));
    const QRect geometry(m_placement.topLeft(size), size);
    m_panel->setGeometry(geometry);
    if (m_shadow) {
        const QRect anchor = request.anchor.value_or(QRect());
        m_shadow->follow(geometry, panelShadow(m_look, 2 * anchor.center().x() > request.window.width()));
    }
}

void PopupMenu::watchAnchorChain() {
    unwatchAnchorChain();
    for (QWidget* w = m_anchor; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.emplace_back(w);
        if (w->isWindow())
            break;
    }
}

void PopupMenu::unwatchAnchorChain() {
    for (const QPointer<QWidget>& w : m_watched) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
}

} // namespace inkvale
