/*
 * Shows a text label beside the toolbar once the pointer has rested on an item. attach stores the
 * item's text function and watches its events; Enter starts the delay, whose end calls showFor to
 * build, place and raise a Tip as a child of the window. Leaving, a press, an item being hidden,
 * an open menu and suppression all end in hide, which also stops a pending delay.
 */
#include "ui/toolbar/toolbar_tips.h"

#include "ui/toolbar/menu_coordinator.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScreen>

#include <algorithm>

namespace inkvale {

namespace {
constexpr int paddingX = 8;
constexpr int paddingY = 5;
constexpr int radius = 6;
} // namespace

// Works on whole pixels: QRect's right and bottom are the last pixel inside, hence the + 1. A
// vertical toolbar at x 10, 50 wide, has right() 59, so with a gap of 8 the tip starts at 68,
// leaving pixels 60 to 67 free.
QPoint placeToolbarTip(const QRect& toolbar, const QRect& item, const QSize& tip, bool horizontal,
                       const QRect& display, int gap) {
    const auto within = [](int at, int length, int low, int high) {
        // low wins over high, so a tip longer than the display starts at its near edge and runs
        // over the far one.
        return std::max(low, std::min(at, high - length));
    };
    if (horizontal) {
        const bool above = toolbar.center().y() > display.center().y();
        const int y = above ? toolbar.top() - gap - tip.height() : toolbar.bottom() + 1 + gap;
        const int x = item.center().x() - tip.width() / 2;
        return {within(x, tip.width(), display.left(), display.right() + 1), y};
    }
    const bool left = toolbar.center().x() > display.center().x();
    const int x = left ? toolbar.left() - gap - tip.width() : toolbar.right() + 1 + gap;
    const int y = item.center().y() - tip.height() / 2;
    return {x, within(y, tip.height(), display.top(), display.bottom() + 1)};
}

class ToolbarTips::Tip : public QWidget {
public:
    Tip(const QString& text, const ToolbarLook& look, QWidget* parent)
        : QWidget(parent), m_text(text), m_look(look) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("toolbarTip"));
        const QSize lines = QFontMetrics(font()).size(0, m_text);
        resize(lines + QSize(2 * paddingX, 2 * paddingY));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_look.panelBorder(), 1));
        painter.setBrush(m_look.panelBackground());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.setPen(m_look.rowLabelColor());
        painter.drawText(rect().adjusted(paddingX, paddingY, -paddingX, -paddingY),
                         Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    ToolbarLook m_look;
};

ToolbarTips::ToolbarTips(QWidget* toolbar, MenuCoordinator* menus, QObject* parent)
    : QObject(parent), m_toolbar(toolbar), m_menus(menus) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (m_hovered)
            showFor(m_hovered);
    });
    if (m_menus)
        connect(m_menus, &MenuCoordinator::changed, this, [this] {
            if (m_menus->activeMenuId())
                hide();
        });
}

ToolbarTips::~ToolbarTips() {
    // The tip belongs to the window, not to this object, so it must be deleted here; the pointer
    // is null if the window went first.
    delete m_tip.data();
}

void ToolbarTips::attach(QWidget* item, std::function<QString()> text) {
    if (!item)
        return;
    m_texts.insert(item, std::move(text));
    item->installEventFilter(this);
    connect(item, &QObject::destroyed, this, [this, item] {
        m_texts.remove(item);
        if (m_hovered == item)
            hide();
    });
}

void ToolbarTips::setLook(const ToolbarLook& look) {
    m_look = look;
}

void ToolbarTips::setSuppressed(bool on) {
    m_suppressed = on;
    if (on)
        hide();
}

void ToolbarTips::hide() {
    m_delay.stop();
    m_shownText.clear();
    if (Tip* tip = m_tip.data()) {
        m_tip = nullptr;
        tip->hide();
        tip->deleteLater();
    }
}

QWidget* ToolbarTips::shownTip() const {
    return m_tip.data();
}

void ToolbarTips::showFor(QWidget* item) {
    hide();
    // An item never attached, or null, yields an empty function, and the test below returns before
    // touching item.
    const auto text = m_texts.value(item);
    if (!text || m_suppressed || (m_menus && m_menus->activeMenuId()) || !item->isVisible())
        return;
    const QString shown = text();
    QWidget* window = m_toolbar->window();
    if (shown.isEmpty() || !window)
        return;
    const QRect toolbar(m_toolbar->mapTo(window, QPoint(0, 0)), m_toolbar->size());
    const QRect at(item->mapTo(window, QPoint(0, 0)), item->size());
    // The display the toolbar stands on, in the window's coordinates.
    QRect display = window->rect();
    // In a window across two displays 1920 wide, a toolbar on the right one gets x 1920 to 3839.
    // With no screen under its centre the whole window serves.
    if (const QScreen* screen = QGuiApplication::screenAt(m_toolbar->mapToGlobal(m_toolbar->rect().center())))
        display = QRect(window->mapFromGlobal(screen->geometry().topLeft()), screen->geometry().size()) &
                  window->rect();
    auto* tip = new Tip(shown, m_look, window);
    tip->move(placeToolbarTip(toolbar, at, tip->size(), m_horizontal, display));
    tip->show();
    tip->raise();
    m_tip = tip;
    m_shownText = shown;
}

bool ToolbarTips::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        m_hovered = qobject_cast<QWidget*>(watched);
        // start() begins the full delay again when the pointer moves on to another item.
        if (!m_suppressed)
            m_delay.start();
        break;
    case QEvent::Leave:
        // A Leave from an item that is no longer the hovered one must not cancel the new item's
        // delay.
        if (m_hovered == watched) {
            m_hovered = nullptr;
            hide();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
    case QEvent::Hide:
        // m_hovered stays set but the delay is stopped, so hovering brings the tip back only after
        // a fresh Enter.
        hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace inkvale
