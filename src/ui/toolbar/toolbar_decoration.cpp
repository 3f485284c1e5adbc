/*
 * Renders the shadows around a frame into images and cross-fades from one set to the next.
 * setFrame decides what changed: a pure move only shifts the widget, a new size renders again, and
 * new shadows push the current layer into m_previous and start the animation. Each tick updates
 * m_fade, from which paintShadows derives both layers' opacity, for this widget and for outside
 * painters alike.
 */
#include "ui/toolbar/toolbar_decoration.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {
int marginOf(const QList<BoxShadow>& shadows) {
    qreal margin = 0;
    for (const BoxShadow& s : shadows)
        margin = std::max(margin, s.extent());
    // Rounded up so that a fractional extent is not cut off at the widget's edge; without shadows
    // the margin is 0.
    return static_cast<int>(std::ceil(margin));
}
} // namespace

QColor locateGlowColor(QRgb currentColor) {
    // A grey has no hue and reports -1, which fromHslF accepts, so black and white both yield the
    // same light grey glow.
    const QColor hsl = QColor::fromRgb(currentColor).toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 0.6, 1.0);
}

QList<BoxShadow> toolbarShadows(bool dark, bool locating, QRgb currentColor) {
    if (locating) {
        const QColor glow = locateGlowColor(currentColor);
        QColor halo = glow;
        halo.setAlphaF(0.6);
        return {{glow, 20, 5, {}}, {halo, 100, 40, {}}};
    }
    QColor black(Qt::black);
    black.setAlphaF(dark ? 0.3 : 0.12);
    return {{black, 12, 1, {0, 2}}};
}

ToolbarDecoration::ToolbarDecoration(QWidget* parent) : QWidget(parent) {
    // The widget reaches beyond the frame by the margin and would otherwise catch clicks meant for
    // what lies there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_animation.setDuration(animationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The new value is stored before the signal, since a listener that calls paintShadows
        // reads it.
        m_fade = value.toDouble();
        update();
        emit shadowsChanged();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Dropping the old layer makes paintShadows draw the current one at full opacity and lets
        // placeSelf shrink to its margin.
        m_previous = {};
        placeSelf();
    });
}

void ToolbarDecoration::setFrame(const QRect& frame, const QList<BoxShadow>& shadows) {
    const qreal ratio = devicePixelRatioF();
    const bool shadowsDiffer = shadows != m_shadows;
    const bool sizeDiffers = frame.size() != m_current.frameSize || ratio != m_current.devicePixelRatio;
    if (!shadowsDiffer && !sizeDiffers) {
        if (frame != m_frame) {
            m_frame = frame;
            placeSelf();
        }
        return;
    }
    m_frame = frame;
    // The first call has no image to fade from, so its shadows appear at once.
    if (shadowsDiffer && !m_current.image.isNull()) {
        m_previous = m_current;
        m_fade = 0;
        m_animation.stop();
        m_animation.start();
    }
    m_shadows = shadows;
    m_current = Layer{shadows, frame.size(), ratio, marginOf(shadows), {}};
    render(m_current);
    // A fading layer follows the frame's size, so the old shadows do not stand apart from it.
    if (!m_previous.image.isNull() && m_previous.frameSize != frame.size()) {
        m_previous.frameSize = frame.size();
        m_previous.devicePixelRatio = ratio;
        render(m_previous);
    }
    placeSelf();
    update();
    emit shadowsChanged();
}

void ToolbarDecoration::render(Layer& layer) const {
    const QSize full = layer.frameSize + QSize(2 * layer.margin, 2 * layer.margin);
    layer.image = QImage();
    // The null image left for an empty frame is what the painting and fading code test for.
    if (layer.frameSize.isEmpty())
        return;
    // The image is sized in device pixels: a 100 by 40 frame with margin 13 at ratio 1.5 needs 126
    // by 66 logical, 189 by 99 real pixels.
    layer.image = QImage(full * layer.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    layer.image.setDevicePixelRatio(layer.devicePixelRatio);
    layer.image.fill(Qt::transparent);
    QPainter painter(&layer.image);
    const QRectF shape(QPointF(layer.margin, layer.margin), QSizeF(layer.frameSize));
    for (const BoxShadow& s : layer.shadows)
        paintBoxShadow(painter, shape, cornerRadius, s);
}

void ToolbarDecoration::placeSelf() {
    // While fading, the wider layer sets the size, or its outer edge would be clipped.
    const int margin = std::max(m_current.margin, m_previous.image.isNull() ? 0 : m_previous.margin);
    const QRect area = m_frame.adjusted(-margin, -margin, margin, margin);
    if (geometry() != area)
        setGeometry(area);
}

void ToolbarDecoration::paintShadows(QPainter& painter, QPointF frameOrigin) const {
    painter.save();
    const auto draw = [&](const Layer& layer, double opacity) {
        if (layer.image.isNull() || opacity <= 0)
            return;
        painter.setOpacity(opacity);
        painter.drawImage(frameOrigin - QPointF(layer.margin, layer.margin), layer.image);
    };
    if (!m_previous.image.isNull())
        draw(m_previous, 1 - m_fade);
    draw(m_current, m_previous.image.isNull() ? 1.0 : m_fade);
    painter.restore();
}

void ToolbarDecoration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Both positions are in the parent's coordinates, so their difference is the frame's corner
    // inside this widget.
    paintShadows(painter, QPointF(m_frame.topLeft() - pos()));
}

} // namespace inkvale
