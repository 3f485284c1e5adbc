#include "ui/pulsing_cursor.h"

#include "render/gaussian_blur.h"
#include "ui/frame_pacer.h"

#include <QCache>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QEvent>
#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The ring and its glow are drawn from images: the glow is a blurred ring, far too costly to blur
// afresh sixty times a second, and an anti-aliased ring drawn as a path costs far more than
// laying down a small image (Qt even spreads its spans over worker threads). Blurring and
// coverage are linear, so a ring drawn once at full alpha and then laid down at the frame's
// opacity gives the very same pixels; only the radius changes the shape. Radii are kept in
// quarter pixels (a ring a quarter pixel off cannot be told apart while it pulses, and under a
// blur of four pixels nothing can), which makes 65 images of each kind per colour. They are made
// while the program is idle, as soon as the colour is known, so that the first pulse of a drag
// does not pay for them.
constexpr int radiusSteps = 4;
constexpr int smallestStep = static_cast<int>(PulsingRingPainter::baseRadius * 0.5 * radiusSteps);
constexpr int largestStep = static_cast<int>(PulsingRingPainter::baseRadius * 1.5 * radiusSteps);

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

// The same for the ring itself: the ring and half its width, with a pixel to spare.
int ringHalfExtent(double radius) {
    return static_cast<int>(std::ceil(quantizedRadius(radius) + PulsingRingPainter::ringWidth / 2)) + 1;
}

enum class RingPart { ring, glow };

struct RingKey {
    RingPart part;
    int radiusStep;
    QRgb rgb;
    int dprPermille;
    friend bool operator==(const RingKey&, const RingKey&) = default;
};

size_t qHash(const RingKey& key, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(key.part), key.radiusStep, key.rgb, key.dprPermille);
}

// A ring of the given radius and width around the centre of a transparent square image.
QImage makeRing(double radius, double width, int half, QRgb rgb, double dpr) {
    const int side = static_cast<int>(std::ceil(2 * half * dpr));
    QImage ring(side, side, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.setPen(QPen(QColor::fromRgb(rgb), width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(half, half), radius, radius);
    return ring;
}

int imagesMadeSoFar = 0;

QImage makePart(RingPart part, double radius, QRgb rgb, double dpr) {
    ++imagesMadeSoFar;
    if (part == RingPart::ring) {
        QImage ring = makeRing(radius, PulsingRingPainter::ringWidth, ringHalfExtent(radius), rgb, dpr);
        ring.setDevicePixelRatio(dpr);
        return ring;
    }
    const QImage ring = makeRing(radius, PulsingRingPainter::glowWidth, glowHalfExtent(radius), rgb, dpr);
    QImage glow = gaussianBlurred(ring, PulsingRingPainter::glowSigma * dpr);
    glow.setDevicePixelRatio(dpr);
    return glow;
}

// One interface thread paints, so one cache serves every ring. Cost is in KiB: both parts of
// every radius come to about 2.5 MiB per colour.
const QImage& ringImage(RingPart part, double radius, QRgb rgb, double dpr) {
    static QCache<RingKey, QImage> cache(16 * 1024);
    const double r = quantizedRadius(radius);
    const RingKey key{part, static_cast<int>(std::lround(r * radiusSteps)), rgb | 0xff000000u,
                      static_cast<int>(std::lround(dpr * 1000))};
    if (QImage* hit = cache.object(key))
        return *hit;
    auto* image = new QImage(makePart(part, r, key.rgb, dpr));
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
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double strength = std::min(opacity, 1.0);
    painter.save();
    // Each image is fetched just before it is drawn: fetching the other may push it out.
    const int ringHalf = ringHalfExtent(r);
    painter.setOpacity(painter.opacity() * strength);
    painter.drawImage(position - QPointF(ringHalf, ringHalf), ringImage(RingPart::ring, r, color.rgb(), dpr));
    const int glowHalf = glowHalfExtent(r);
    painter.setOpacity(painter.opacity() * glowAlpha);
    painter.drawImage(position - QPointF(glowHalf, glowHalf), ringImage(RingPart::glow, r, color.rgb(), dpr));
    painter.restore();
}

int PulsingRingPainter::imagesMade() {
    return imagesMadeSoFar;
}

bool PulsingRingPainter::shouldRepaint(const PulsingRingPainter& old) const {
    return position != old.position || color != old.color || scale != old.scale || opacity != old.opacity;
}

QRect PulsingRingPainter::bounds() const {
    // One more pixel than the glow image, which may land on the nearest whole pixel.
    const double reach = glowHalfExtent(radius()) + 1;
    return QRectF(position - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
}

PulsingCursor::PulsingCursor(QWidget* parent, MonotonicClock clock)
    : QWidget(parent), m_ownPacer(new FramePacer(this)), m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] {
            static QElapsedTimer started = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return started.nsecsElapsed() / 1000;
        };
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    setFramePacer(nullptr);
    // A zero interval runs once the window system's events are handled: one radius per turn keeps
    // every turn short.
    m_preparation.setInterval(0);
    connect(&m_preparation, &QTimer::timeout, this, &PulsingCursor::prepareNextImages);
}

double PulsingCursor::scaleAt(double progress) {
    return 0.5 + pulseCurve().valueForProgress(std::clamp(progress, 0.0, 1.0));
}

double PulsingCursor::opacityAt(double progress) {
    return 0.6 * (1.0 - pulseCurve().valueForProgress(std::clamp(progress, 0.0, 1.0)));
}

void PulsingCursor::setFramePacer(FramePacer* pacer) {
    if (m_pacer)
        disconnect(m_pacer, &FramePacer::frame, this, &PulsingCursor::step);
    m_pacer = pacer ? pacer : m_ownPacer;
    connect(m_pacer, &FramePacer::frame, this, &PulsingCursor::step);
    if (m_animating)
        m_pacer->requestFrame();
}

FramePacer& PulsingCursor::pacer() {
    // The canvas's pacer may go before the ring does.
    return m_pacer ? *m_pacer : *m_ownPacer;
}

void PulsingCursor::setPosition(QPointF position) {
    if (position != m_ring.position)
        noteMovement();
    PulsingRingPainter next = m_ring;
    next.position = position;
    showRing(next);
}

void PulsingCursor::setColor(QRgb color) {
    PulsingRingPainter next = m_ring;
    next.color = QColor::fromRgba(color);
    showRing(next);
    prepareImages();
}

void PulsingCursor::prepareImages() {
    const QRgb rgb = m_ring.color.rgb();
    const double dpr = devicePixelRatioF();
    if (!m_ring.color.isValid() || (rgb == m_preparedRgb && dpr == m_preparedDpr))
        return;
    m_preparedRgb = rgb;
    m_preparedDpr = dpr;
    m_nextStep = smallestStep;
    m_preparation.start();
}

void PulsingCursor::prepareNextImages() {
    const double radius = static_cast<double>(m_nextStep) / radiusSteps;
    ringImage(RingPart::ring, radius, m_preparedRgb, m_preparedDpr);
    ringImage(RingPart::glow, radius, m_preparedRgb, m_preparedDpr);
    if (++m_nextStep > largestStep)
        m_preparation.stop();
}

void PulsingCursor::setAnimationTimeForTest(int ms) {
    m_animating = false;
    m_stoppedForTest = true;
    applyProgress(static_cast<double>(ms % periodMs) / periodMs);
}

qint64 PulsingCursor::pulseMs() const {
    return (m_clock() - m_pulseStartUs) / 1000;
}

void PulsingCursor::noteMovement() {
    if (isHidden() || m_stoppedForTest)
        return;
    if (!m_animating) {
        // It rests in the look a period starts with: a fresh period carries on from there.
        m_pulseStartUs = m_clock();
        m_animating = true;
        pacer().requestFrame();
    }
    const qint64 stillEnough = pulseMs() + restAfterMs;
    m_restAtMs = (stillEnough + periodMs - 1) / periodMs * periodMs;
}

void PulsingCursor::step() {
    if (!m_animating)
        return;
    const qint64 ms = pulseMs();
    if (ms >= m_restAtMs) {
        m_animating = false;
        applyProgress(0.0);
        return;
    }
    applyProgress(static_cast<double>(ms % periodMs) / periodMs);
    pacer().requestFrame();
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
    const QRegion area = QRegion(m_ring.bounds()) + ring.bounds();
    m_ring = ring;
    pacer().update(this, area);
}

void PulsingCursor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_ring.paint(painter);
}

void PulsingCursor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every appearance begins a fresh period, small and at its strongest.
    m_stoppedForTest = false;
    m_pulseStartUs = m_clock();
    m_restAtMs = restAfterMs;
    m_animating = true;
    applyProgress(0.0);
    pacer().requestFrame();
}

void PulsingCursor::hideEvent(QHideEvent* event) {
    m_animating = false;
    QWidget::hideEvent(event);
}

bool PulsingCursor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace inkvale
