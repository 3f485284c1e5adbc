#include "ui/pulsing_cursor.h"

#include "render/gaussian_blur.h"

#include <QCache>
#include <QEasingCurve>
#include <QEvent>
#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

// The common ease-out: quick at first, settling gently at the end of each period.
const QEasingCurve& pulseCurve() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

// The glow is a blurred ring, far too costly to blur afresh sixty times a second. Blurring is
// linear, so a ring blurred once at full alpha and then drawn at the frame's opacity gives the
// very same pixels; only the radius changes the shape. Radii are kept in quarter pixels (under
// a blur of four pixels the difference cannot be seen), which makes about 65 images per colour,
// all made during the first period and reused after that.
constexpr int radiusSteps = 4;

double quantizedRadius(double radius) {
    return std::round(radius * radiusSteps) / radiusSteps;
}

// Half the side of the glow image around the ring's centre: the ring, half its width and the
// blur's reach of three sigmas, with a pixel to spare for antialiasing.
int glowHalfExtent(double radius) {
    return static_cast<int>(std::ceil(quantizedRadius(radius) + PulsingRingPainter::glowWidth / 2 +
                                      3 * PulsingRingPainter::glowSigma)) +
           1;
}

struct GlowKey {
    int radiusStep;
    QRgb rgb;
    int dprPermille;
    friend bool operator==(const GlowKey&, const GlowKey&) = default;
};

size_t qHash(const GlowKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.radiusStep, key.rgb, key.dprPermille);
}

QImage makeGlow(double radius, QRgb rgb, double dpr) {
    const int half = glowHalfExtent(radius);
    const int side = static_cast<int>(std::ceil(2 * half * dpr));
    QImage ring(side, side, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(QPen(QColor::fromRgb(rgb), PulsingRingPainter::glowWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(half, half), radius, radius);
    }
    QImage glow = gaussianBlurred(ring, PulsingRingPainter::glowSigma * dpr);
    glow.setDevicePixelRatio(dpr);
    return glow;
}

// One interface thread paints, so one cache serves every ring. Cost is in KiB.
const QImage& glowImage(double radius, QRgb rgb, double dpr) {
    static QCache<GlowKey, QImage> cache(16 * 1024);
    const double r = quantizedRadius(radius);
    const GlowKey key{static_cast<int>(std::lround(r * radiusSteps)), rgb | 0xff000000u,
                      static_cast<int>(std::lround(dpr * 1000))};
    if (QImage* hit = cache.object(key))
        return *hit;
    auto* image = new QImage(makeGlow(r, key.rgb, dpr));
    const qsizetype cost = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
    // A cache that refuses the image (it cannot, at this size) would delete it at once.
    cache.insert(key, image, cost);
    return *cache.object(key);
}

} // namespace

void PulsingRingPainter::paint(QPainter& painter) const {
    if (!(opacity > 0) || !color.isValid())
        return;
    const double r = radius();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QColor ringColor = color;
    ringColor.setAlphaF(static_cast<float>(std::min(opacity, 1.0)));
    painter.setPen(QPen(ringColor, ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(position, r, r);

    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage& glow = glowImage(r, color.rgb(), dpr);
    const int half = glowHalfExtent(r);
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0) * glowAlpha);
    painter.drawImage(position - QPointF(half, half), glow);
    painter.restore();
}

bool PulsingRingPainter::shouldRepaint(const PulsingRingPainter& old) const {
    return position != old.position || color != old.color || scale != old.scale || opacity != old.opacity;
}

QRect PulsingRingPainter::bounds() const {
    // One more pixel than the glow image, which may land on the nearest whole pixel.
    const double reach = glowHalfExtent(radius()) + 1;
    return QRectF(position - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
}

PulsingCursor::PulsingCursor(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(periodMs);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toDouble()); });
}

double PulsingCursor::scaleAt(double progress) {
    return 0.5 + pulseCurve().valueForProgress(std::clamp(progress, 0.0, 1.0));
}

double PulsingCursor::opacityAt(double progress) {
    return 0.6 * (1.0 - pulseCurve().valueForProgress(std::clamp(progress, 0.0, 1.0)));
}

void PulsingCursor::setPosition(QPointF position) {
    PulsingRingPainter next = m_ring;
    next.position = position;
    showRing(next);
}

void PulsingCursor::setColor(QRgb color) {
    PulsingRingPainter next = m_ring;
    next.color = QColor::fromRgba(color);
    showRing(next);
}

void PulsingCursor::setAnimationTimeForTest(int ms) {
    if (m_animation.state() == QAbstractAnimation::Running)
        m_animation.pause();
    m_animation.setCurrentTime(ms);
    applyProgress(m_animation.currentValue().toDouble());
}

void PulsingCursor::applyProgress(double progress) {
    PulsingRingPainter next = m_ring;
    next.scale = scaleAt(progress);
    next.opacity = opacityAt(progress);
    showRing(next);
}

void PulsingCursor::showRing(const PulsingRingPainter& ring) {
    if (!ring.shouldRepaint(m_ring))
        return;
    // Where the ring was and where it is now, nothing more: the widget spans the whole canvas,
    // and a full update would repaint the stroke layer beneath it on every frame.
    update(m_ring.bounds());
    update(ring.bounds());
    m_ring = ring;
}

void PulsingCursor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_ring.paint(painter);
}

void PulsingCursor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every appearance begins a fresh period, small and at its strongest.
    m_animation.stop();
    m_animation.start();
    applyProgress(0.0);
}

void PulsingCursor::hideEvent(QHideEvent* event) {
    m_animation.stop();
    QWidget::hideEvent(event);
}

bool PulsingCursor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace inkvale
