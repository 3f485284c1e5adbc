/*
 * Runs a panel that floats inside its parent widget and is moved by its own title bar and bottom
 * strip. Construction leaves it hidden and queues place(), which asks the desktop for the primary
 * display, moves the window there and, the first time, fades it in. Drags come from
 * SettingsDragArea through dragTo(), which limits them. Both ways end in moveTo(), which stores
 * the position, moves the widget and tells the owner. The shadow is a sibling widget that follows
 * the window's move, show and hide events.
 */
#include "ui/settings/settings_window.h"

#include "base/log.h"
#include "models/multi_workspace_state.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_panel.h"
#include "ui/settings/settings_placement.h"
#include "ui/toolbar/box_shadow.h"
#include "ui/toolbar/toolbar_icons.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace inkvale {

namespace {

BoxShadow windowShadow(const SettingsLook& look) {
    return BoxShadow{.color = look.windowShadow(), .blurRadius = 24, .spread = 0, .offset = QPointF(0, 8)};
}

// The cross at the right of the title bar: grey behind it while the pointer is on it.
class CloseButton : public QAbstractButton {
public:
    CloseButton(const SettingsLook& look, QWidget* parent) : QAbstractButton(parent), m_look(look) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(28, 28);
        // Repaints the button when the pointer enters or leaves, so that the grey behind the cross
        // comes and goes.
        setAttribute(Qt::WA_Hover);
        setToolTip(QStringLiteral("Close"));
    }
    void setLook(const SettingsLook& look) {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_look.hoverFill());
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        p.setPen(QPen(m_look.grey(), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
    }

private:
    SettingsLook m_look;
};

} // namespace

// The soft shadow around the window, beneath it in the same parent; it never takes the pointer.
class SettingsWindowShadow : public QWidget {
public:
    // The shadow's blur of 24 and its downward offset of 8 add up to 32 pixels, which 40 leaves
    // room for; raise it along with them.
    static constexpr int margin = 40;

    explicit SettingsWindowShadow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void follow(const QRect& window, const SettingsLook& look) {
        m_look = look;
        // A window of 720 x 580 at (100, 50) gives a shadow widget of 800 x 660 at (60, 10);
        // paintEvent() takes the margin off again to find the window's outline.
        setGeometry(window.adjusted(-margin, -margin, margin, margin));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF shape(margin, margin, width() - 2 * margin, height() - 2 * margin);
        paintBoxShadow(p, shape, SettingsWindow::cornerRadius, windowShadow(m_look));
    }

private:
    SettingsLook m_look;
};

// The title bar and the bottom strip: a drag on either moves the window by the pointer's way.
class SettingsDragArea : public QWidget {
public:
    // With grip the area shows the move cursor and paints dots; without it nothing is painted here
    // and the window's own background shows.
    SettingsDragArea(SettingsWindow* window, bool grip, const SettingsLook& look)
        : QWidget(window), m_window(window), m_grip(grip), m_look(look) {
        if (grip)
            setCursor(Qt::SizeAllCursor);
    }
    void setLook(const SettingsLook& look) {
        m_look = look;
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global coordinates, since local ones would shift as the window moves under the pointer.
        // Pressed at (500, 300) with the window at (200, 100), the grab is (300, 200); a pointer
        // at (510, 300) then asks for (210, 100).
        m_grab = event->globalPosition() - m_window->position();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_grab)
            return QWidget::mouseMoveEvent(event);
        m_window->dragTo(event->globalPosition() - *m_grab);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_grab.reset();
        event->accept();
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_grip)
            return;
        // Three by three dots near each end.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_look.grey());
        // In a strip 12 high the rows lie at 2.5, 6.5 and 10.5.
        const qreal top = (height() - 8) / 2.0;
        for (qreal left : {16.0, width() - 24.0})
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    p.drawEllipse(QPointF(left + col * 4 + 0.5, top + row * 4 + 0.5), 0.9, 0.9);
    }

private:
    SettingsWindow* m_window;
    bool m_grip;
    SettingsLook m_look;
    // Where the pointer holds the window, relative to its corner, while dragging.
    std::optional<QPointF> m_grab;
};

// The workspace is kept by reference and must outlive the window. m_wasLocating starts from the
// current state, so that a locating already under way does not count as a new one.
SettingsWindow::SettingsWindow(MultiWorkspaceState& workspace, SettingsState& settings,
                               SettingsDesktop desktop, SettingsWindowInputs inputs, const SettingsLook& look,
                               QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_desktop(desktop), m_inputs(std::move(inputs)), m_look(look),
      m_wasLocating(workspace.chrome().isLocating()) {
    setObjectName(QStringLiteral("settingsWindow"));
    setFixedSize(int(settingsWindowWidth), int(settingsWindowHeight));
    setMouseTracking(true);
    // The shadow is a child of the parent, as a child of this window would be clipped to the
    // window's own rectangle.
    if (parent)
        m_shadow = new SettingsWindowShadow(parent);

    auto* titleBar = new SettingsDragArea(this, false, look);
    titleBar->setFixedHeight(titleBarHeight);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 0, 8, 0);
    titleRow->setSpacing(8);
    auto* gear = new QLabel(titleBar);
    // setLook() finds the gear and the title by these object names.
    gear->setObjectName(QStringLiteral("gear"));
    gear->setPixmap(toolbarIconPixmap(ToolbarIcon::gear, look.accentColor(), 18, devicePixelRatioF()));
    titleRow->addWidget(gear);
    auto* title = settingsLabel(QStringLiteral("Settings"), 14, 600, look.text(), titleBar);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* close = new CloseButton(look, titleBar);
    titleRow->addWidget(close);
    m_titleBar = titleBar;
    m_closeButton = close;

    // The callbacks are read from m_inputs, because the parameter has already been moved from.
    m_panel = new SettingsPanel(workspace, settings, desktop,
                                SettingsPanelInputs{
                                    .initialTab = m_inputs.initialTab,
                                    .onPopupOpened = m_inputs.onPopupOpened,
                                    .onPopupClosed = m_inputs.onPopupClosed,
                                },
                                look, this);
    m_dragStrip = new SettingsDragArea(this, true, look);
    m_dragStrip->setFixedHeight(dragStripHeight);

    auto* column = new QVBoxLayout(this);
    // One pixel on each side stays free for the border that paintEvent() draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    // This widget just reserves the row; paintEvent() draws the line there, at y = 41: one pixel
    // of margin plus the title bar's 40.
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("titleLine"));
    line->setFixedHeight(1);
    column->addWidget(line);
    column->addWidget(m_panel, 1);
    column->addWidget(m_dragStrip);

    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onClose)
            m_inputs.onClose();
    });
    connect(&workspace.chrome(), &OverlayChrome::changed, this, &SettingsWindow::onWorkspaceChanged);

    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(fadeMs);
    // The cast yields null when no opacity effect is set, and the value is then ignored.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
            effect->setOpacity(value.toReal());
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        // An opacity effect draws the whole window through an extra image; not needed once
        // it is fully shown.
        setGraphicsEffect(nullptr);
    });

    // Invisible until it knows where it belongs.
    QWidget::hide();
    if (m_shadow)
        m_shadow->hide();
    // Waits for the event loop, so the constructor has returned before place() reports a position
    // to the owner.
    QPointer<SettingsWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->place();
    });
}

// The shadow belongs to the parent and would otherwise stay behind there. If the parent has
// deleted it already, the QPointer is null and the delete does nothing.
SettingsWindow::~SettingsWindow() {
    delete m_shadow.data();
}

void SettingsWindow::setInitialTab(int tab) {
    m_panel->setInitialTab(tab);
}

void SettingsWindow::setLook(const SettingsLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    // These casts rely on the types the constructor stored in the three pointers.
    static_cast<CloseButton*>(m_closeButton)->setLook(look);
    static_cast<SettingsDragArea*>(m_titleBar)->setLook(look);
    static_cast<SettingsDragArea*>(m_dragStrip)->setLook(look);
    if (auto* gear = m_titleBar->findChild<QLabel*>(QStringLiteral("gear")))
        gear->setPixmap(toolbarIconPixmap(ToolbarIcon::gear, look.accentColor(), 18, devicePixelRatioF()));
    if (auto* title = m_titleBar->findChild<QLabel*>(QStringLiteral("title"))) {
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, look.text());
        title->setPalette(palette);
    }
    m_panel->setLook(look);
    if (m_shadow)
        m_shadow->follow(geometry(), look);
    update();
}

void SettingsWindow::place() {
    // Set even if the displays cannot be asked, as the fallback is a placement too; until then
    // keepOnDisplays() does nothing.
    m_placed = true;
    QPointF position;
    try {
        position = settingsWindowCentredOn(m_desktop.primaryDisplay(), m_desktop.totalOffset());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error placing the settings window: ") + QString::fromUtf8(e.what()));
        // In an overlay of 1920 x 1080 this gives (600, 250).
        position = settingsWindowCentredIn(parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF());
    }
    moveTo(position);
    // Nothing sets m_visible back, so later placements move the window without a new fade.
    if (!m_visible) {
        m_visible = true;
        fadeIn();
    }
}

// Compares the title bar, shifted from overlay to desktop coordinates, with the displays one by
// one; the slightest overlap leaves the window alone. With no offset and one display of 1920 x
// 1080 at the origin, a window at x = 2000 is placed again, one at x = 1900 is not. If asking the
// displays throws, the window stays where it is.
void SettingsWindow::keepOnDisplays() {
    if (!m_placed || !m_desktop.allDisplays || !m_desktop.totalOffset)
        return;
    try {
        const QRectF titleBar(m_desktop.totalOffset() + m_position,
                              QSizeF(settingsWindowWidth, titleBarHeight));
        for (const Display& display : m_desktop.allDisplays()) {
            if (QRectF(display.visiblePosition.value_or(QPointF()), display.size).intersects(titleBar))
                return;
        }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error placing the settings window: ") + QString::fromUtf8(e.what()));
        return;
    }
    place();
}

// The opacity is 0 before show(), so the window does not flash up fully drawn. setGraphicsEffect()
// takes ownership of the effect. The shadow is outside this window and does not fade with it.
void SettingsWindow::fadeIn() {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    show();
    raise();
    m_fade.start();
}

// Keeps the unrounded position for position() and for the next drag, while the widget sits on
// whole pixels. The owner is told last, when both are up to date.
void SettingsWindow::moveTo(QPointF position) {
    m_position = position;
    move(position.toPoint());
    if (m_inputs.onPositionChanged)
        m_inputs.onPositionChanged(position);
}

// In an overlay of 1920 x 1080, x stays within -640 to 1840 and y within 0 to 1040. Without a
// parent the size is empty, which sets no limits.
void SettingsWindow::dragTo(QPointF position) {
    const QSizeF overlay = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF();
    moveTo(clampDraggedSettingsWindow(position, overlay, 80, titleBarHeight));
}

// Acts on the step from not locating to locating. Without the remembered state, a further change
// signal during the same locating would pull the window back to the centre.
void SettingsWindow::onWorkspaceChanged() {
    const bool locating = m_workspace.chrome().isLocating();
    const bool started = locating && !m_wasLocating;
    m_wasLocating = locating;
    if (started)
        place();
}

void SettingsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_look.windowBorder(), 1));
    p.setBrush(m_look.windowBackground());
    // The half-pixel inset puts the one-pixel border on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // The line under the title bar.
    p.fillRect(QRectF(1, titleBarHeight + 1, width() - 2, 1), m_look.line());
}

void SettingsWindow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_inputs.onHoverEnter)
        m_inputs.onHoverEnter();
}

void SettingsWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_inputs.onHoverExit)
        m_inputs.onHoverExit();
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_shadow)
        m_shadow->follow(geometry(), m_look);
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The shadow gets its geometry and look before it appears, then goes directly beneath this
    // window among the parent's children.
    if (m_shadow) {
        m_shadow->follow(geometry(), m_look);
        m_shadow->show();
        m_shadow->stackUnder(this);
    }
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_shadow)
        m_shadow->hide();
}

} // namespace inkvale
