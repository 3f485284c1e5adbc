#pragma once

#include "ui/toolbar/box_shadow.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QVariantAnimation>
#include <QWidget>

namespace inkvale {

// The glow that helps the user find the toolbar: the current colour at a fixed lightness, so a
// dark or pale colour still shines.
QColor locateGlowColor(QRgb currentColor);
// The shadows under the frame: a soft drop shadow, or the two-layer glow while locating.
QList<BoxShadow> toolbarShadows(bool dark, bool locating, QRgb currentColor);

// The shadows around the toolbar's frame, in a widget of their own just below it. The frame is
// opaque so that nothing beneath it repaints when it does; what reaches beyond it lives here and
// repaints only when the shadows themselves change or the frame moves or resizes. Changes of
// the shadows cross-fade.
class ToolbarDecoration : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 300;
    static constexpr double cornerRadius = 14;

    explicit ToolbarDecoration(QWidget* parent = nullptr);

    // The frame's geometry in the parent's coordinates and the shadows it casts.
    void setFrame(const QRect& frame, const QList<BoxShadow>& shadows);
    const QList<BoxShadow>& shadows() const { return m_shadows; }
    // Paints the shadows as they show now, for a frame whose top-left lies at `frameOrigin` in
    // the painter's coordinates: the frame draws the parts under its own corners this way.
    void paintShadows(QPainter& painter, QPointF frameOrigin) const;

signals:
    // What paintShadows draws changed.
    void shadowsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layer {
        QList<BoxShadow> shadows;
        QSize frameSize;
        qreal devicePixelRatio = 1;
        int margin = 0;
        QImage image; // covers the frame grown by margin on every side
    };
    void render(Layer& layer) const;
    void placeSelf();

    QRect m_frame;
    QList<BoxShadow> m_shadows;
    Layer m_current;
    Layer m_previous;  // fading out
    double m_fade = 1; // how far the current layer has faded in
    QVariantAnimation m_animation;
};

} // namespace inkvale
