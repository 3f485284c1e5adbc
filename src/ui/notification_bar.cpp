#include "ui/notification_bar.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <utility>

namespace inkvale {

namespace {
constexpr int barHeight = 48;
constexpr int padding = 16;
constexpr int minWidth = 344;
constexpr int bottomGap = 24;

QFont barFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

QFont actionFont() {
    QFont font = barFont();
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

NotificationBarWidget::NotificationBarWidget(const QString& text, const std::optional<QString>& actionLabel,
                                             QWidget* parent)
    : QWidget(parent), m_text(text), m_actionLabel(actionLabel) {
    setAttribute(Qt::WA_TranslucentBackground);
    int width = QFontMetrics(barFont()).horizontalAdvance(m_text) + 2 * padding;
    if (m_actionLabel)
        width += QFontMetrics(actionFont()).horizontalAdvance(*m_actionLabel) + 2 * padding;
    // The minimum wins for short texts: 100 px of text with a 50 px action label needs 132 + 82 =
    // 214 px, so the bar becomes 344 px wide.
    resize(std::max(width, minWidth), barHeight);
    if (m_actionLabel)
        setCursor(Qt::ArrowCursor);
}

QRect NotificationBarWidget::actionRect() const {
    if (!m_actionLabel)
        return {};
    // The pressable area is wider than the label by the padding on both sides. In a 344 px bar a
    // 50 px label gives a width of 82 and a left edge of 344 - 82 - 4 = 258.
    const int w = QFontMetrics(actionFont()).horizontalAdvance(*m_actionLabel) + 2 * padding;
    return QRect(width() - w - 4, 4, w, height() - 8);
}

void NotificationBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x32, 0x32, 0x32));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setPen(Qt::white);
    p.setFont(barFont());
    const QRect textArea(padding, 0, (m_actionLabel ? actionRect().left() : width()) - 2 * padding, height());
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, m_text);
    if (m_actionLabel) {
        p.setPen(QColor(0x90, 0xca, 0xf9));
        p.setFont(actionFont());
        p.drawText(actionRect(), Qt::AlignCenter, *m_actionLabel);
    }
}

void NotificationBarWidget::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from travelling on to the parent widget, also when it misses
    // the action.
    event->accept();
    if (m_actionLabel && actionRect().contains(event->position().toPoint()))
        emit actionPressed();
}

NotificationBars::NotificationBars(QWidget* parent) : QObject(parent), m_parent(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NotificationBars::close);
}

NotificationBars::~NotificationBars() {
    m_onClosed = nullptr; // the listeners go with the screen
    // The parent widget may have destroyed the bar already; the QPointer is then null and the
    // delete does nothing.
    delete m_bar;
}

void NotificationBars::showBar(NotificationBarContent bar, std::function<void()> onClosed) {
    // This must come before the members are overwritten, so that the previous bar's listener is
    // still there to be called.
    hideCurrentBar();
    m_bar = new NotificationBarWidget(bar.text, bar.actionLabel, m_parent);
    m_action = std::move(bar.action);
    m_onClosed = std::move(onClosed);
    connect(m_bar, &NotificationBarWidget::actionPressed, this, [this] {
        // The bar closes first: the action may start something that shows a bar of its own.
        auto action = std::exchange(m_action, nullptr);
        close();
        if (action)
            action();
    });
    place();
    m_bar->show();
    m_bar->raise();
    // A bar with an action gets no timer and stays until it is pressed, hidden or replaced.
    if (!bar.actionLabel)
        m_timer.start(bar.durationMs);
}

void NotificationBars::place() {
    if (!m_bar)
        return;
    QRect area = m_parent->rect();
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect onParent(m_parent->mapFromGlobal(primary->geometry().topLeft()),
                             primary->geometry().size());
        // If the primary display lies outside the parent, the bar falls back to the parent's whole
        // area.
        if (area.intersects(onParent))
            area = area.intersected(onParent);
    }
    // QRect::bottom() is the last row inside, hence the + 1. For a 1920 x 1080 area and a 344 px
    // bar this gives x = 959 - 172 = 787 and y = 1080 - 24 - 48 = 1008.
    m_bar->move(area.center().x() - m_bar->width() / 2, area.bottom() + 1 - bottomGap - m_bar->height());
}

void NotificationBars::hideCurrentBar() {
    if (m_bar)
        close();
}

void NotificationBars::close() {
    m_timer.stop();
    if (const QPointer<NotificationBarWidget> gone = std::exchange(m_bar, nullptr)) {
        // Forgotten before the hide, which can rebuild the screen and come back here.
        gone->hide();
        gone->deleteLater();
    }
    m_action = nullptr;
    if (auto onClosed = std::exchange(m_onClosed, nullptr))
        onClosed();
}

} // namespace inkvale
