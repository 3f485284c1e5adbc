/*
 * Shows a thumbnail card that slides and fades in, rests, and leaves the same way. One animation
 * drives both directions through m_progress, from 0 (away) to 1 (in place); animateOut() turns it
 * round. The timer, the close button and a press on the card all lead there, and onDismiss is
 * called once the way out has finished. Painting and hit testing both take their layout from
 * cardRect().
 */
#include "ui/screenshot_preview_popup.h"

#include "render/gaussian_blur.h"

#include <QEasingCurve>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace inkvale {

namespace {
// Padding, a 16 pixel row and padding, 28 in all. paintEvent() and closeButtonRect() use the same
// 6 and 16, so they must change together.
constexpr int headerHeight = 6 + 16 + 6;
constexpr double cornerRadius = 10;
constexpr double shadowSigma = 16 * 0.57735 + 0.5; // a blur radius of 16 as a standard deviation
constexpr int shadowOffset = 4;

QImage readThumbnail(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding so that the reader can deliver the picture already
    // scaled. It fits within both limits, so a tall picture ends up narrower than the card.
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(ScreenshotPreviewPopup::cardWidth,
                                         ScreenshotPreviewPopup::maxThumbnailHeight, Qt::KeepAspectRatio));
    return reader.read(); // null when missing or undecodable
}

void drawCross(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(255, 255, 255, 138), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRectF c = r.adjusted(4, 4, -4, -4);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
}

// A picture frame with a crack through it.
void drawBrokenImage(QPainter& p, const QPointF& centre) {
    const QRectF frame(centre.x() - 14, centre.y() - 12, 28, 24);
    p.setPen(QPen(QColor(255, 255, 255, 138), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 2, 2);
    p.drawPolyline(QPolygonF{frame.bottomLeft() + QPointF(4, -4), QPointF(centre.x() - 3, centre.y() + 1),
                             QPointF(centre.x() + 2, centre.y() + 5), frame.bottomRight() + QPointF(-4, -4)});
    p.drawLine(frame.topRight() + QPointF(-6, 0), QPointF(centre.x() + 4, centre.y() - 2));
}
} // namespace

ScreenshotPreviewPopup::ScreenshotPreviewPopup(Inputs inputs, QWidget* parent, PreviewTiming timing)
    : QWidget(parent), m_inputs(std::move(inputs)), m_timing(timing),
      m_thumbnail(readThumbnail(m_inputs.imagePath)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // cardHeight() depends on the thumbnail, which the initialiser list has read by now.
    resize(cardWidth + 2 * shadowMargin, cardHeight() + 2 * shadowMargin);

    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(m_timing.animationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // The signal also comes at the end of the way in, when nothing may be dismissed yet.
        if (m_isAnimatingOut && m_inputs.onDismiss)
            m_inputs.onDismiss();
    });

    m_dismissTimer.setSingleShot(true);
    connect(&m_dismissTimer, &QTimer::timeout, this, &ScreenshotPreviewPopup::animateOut);

    m_animation.start();
    // Counted from the start of the slide, not its end: with 300 ms of animation and 5000 ms to
    // dismissal, the card would rest for 4700 ms.
    m_dismissTimer.start(m_timing.dismissMs);
}

ScreenshotPreviewPopup::~ScreenshotPreviewPopup() {
    m_dismissTimer.stop();
    // Disconnected before stopping, so that no signal can reach onDismiss while the popup is being
    // destroyed.
    m_animation.disconnect(this);
    m_animation.stop();
}

int ScreenshotPreviewPopup::cardHeight() const {
    return headerHeight + (m_thumbnail.isNull() ? brokenImageHeight : m_thumbnail.height());
}

QRect ScreenshotPreviewPopup::cardRect() const {
    return QRect(shadowMargin, shadowMargin, cardWidth, cardHeight());
}

QRect ScreenshotPreviewPopup::closeButtonRect() const {
    // QRect::right() is the last pixel inside, hence the + 1. For a card whose edge lies at 300,
    // the cross spans 274 to 290 and the button 270 to 294.
    const QRect card = cardRect();
    // The cross is 16 pixels; the button around it is a little larger to hit.
    return QRect(card.right() + 1 - 10 - 16 - 4, card.top() + 6 - 4, 24, 24);
}

void ScreenshotPreviewPopup::animateOut() {
    if (m_isAnimatingOut)
        return;
    m_isAnimatingOut = true;
    m_dismissTimer.stop();
    m_animation.setDirection(QAbstractAnimation::Backward);
    // An animation still on its way in just turns back from where it is. A finished one has to be
    // started again, from its last moment.
    if (m_animation.state() != QAbstractAnimation::Running) {
        m_animation.setCurrentTime(m_timing.animationMs);
        m_animation.start();
    }
}

void ScreenshotPreviewPopup::openInViewer() {
    if (m_inputs.openInViewer)
        m_inputs.openInViewer(m_inputs.imagePath); // logs its own failure
    animateOut();
}

void ScreenshotPreviewPopup::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    // Tested first because the button lies within the card, where a press would open the viewer.
    if (closeButtonRect().contains(at))
        animateOut();
    else if (cardRect().contains(at))
        openInViewer();
}

void ScreenshotPreviewPopup::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_dismissTimer.stop();
}

void ScreenshotPreviewPopup::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Once the card is leaving, the timer has no more part to play.
    if (m_isAnimatingOut)
        return;
    m_dismissTimer.stop();
    // The wait starts afresh with its own length; what was left when the pointer entered is not
    // resumed.
    m_dismissTimer.start(m_timing.afterLeaveMs);
}

void ScreenshotPreviewPopup::paintShadow(QPainter& painter, const QRectF& card) {
    // Blurred once and kept, as the slide only moves the shadow. It is drawn for the resting card
    // and shifted below by as much as the card is.
    if (m_shadow.isNull()) {
        QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(0, 0, 0, 102));
        sp.drawRoundedRect(QRectF(cardRect()).translated(0, shadowOffset), cornerRadius, cornerRadius);
        sp.end();
        m_shadow = gaussianBlurred(shape, shadowSigma);
    }
    painter.drawImage(card.topLeft() - QPointF(cardRect().topLeft()), m_shadow);
}

void ScreenshotPreviewPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Halfway, at 0.5, slide is 0.875 and fade 0.75: the card is an eighth of its width from its
    // place and three quarters opaque.
    const double slide = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
    const double fade = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(m_progress);
    p.setOpacity(fade);
    const QRectF card = QRectF(cardRect()).translated((1.0 - slide) * cardWidth, 0);
    // Must come before the clip is set, which would cut away all of the shadow outside the card.
    paintShadow(p, card);

    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    p.fillPath(shape, Qt::black);
    // Rounds the lower corners of the thumbnail too.
    p.setClipPath(shape);

    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 179));
    // The width leaves out the padding and the cross, so the text ends where the cross begins.
    const QRectF header(card.left() + 10, card.top() + 6, card.width() - 20 - 16, 16);
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Click to open"));
    drawCross(p, QRectF(card.right() - 10 - 16, card.top() + 6, 16, 16));

    const QRectF body(card.left(), card.top() + headerHeight, card.width(), card.height() - headerHeight);
    if (m_thumbnail.isNull()) {
        drawBrokenImage(p, body.center());
    } else {
        // A thumbnail narrower than the card is centred, with the black card showing on both
        // sides.
        const QRectF at(body.left() + (body.width() - m_thumbnail.width()) / 2, body.top(),
                        m_thumbnail.width(), m_thumbnail.height());
        p.drawImage(at, m_thumbnail);
    }
}

} // namespace inkvale
