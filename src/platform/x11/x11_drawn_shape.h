#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace inkvale {

// Without a compositing manager an X server shows a translucent window's transparent pixels as
// black: the overlay would hide the whole desktop. While active, the window's bounding shape is
// kept to the pixels it really draws (alpha of at least a half: without a compositor nothing is
// blended, so edges are hard), so the desktop shows everywhere else. It follows the repaints:
// every area a widget of the window paints is looked at again in the next turn of the event
// loop (rendered anew into an image) and only that area of the shape is replaced, so the cost
// follows what changed, not the size of the drawing.
class X11DrawnShape : public QObject {
public:
    explicit X11DrawnShape(QWidget* window, QObject* parent = nullptr);
    ~X11DrawnShape() override;

    // On: the shape follows what is drawn, from a look at the whole window. Off: no bounding
    // shape at all (a compositor blends the window).
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The pixels of image (placed at origin in the window) that count as drawn: runs of each row
    // whose alpha is at least 128, as one region.
    static QRegion drawnPixels(const QImage& image, const QPoint& origin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void replace(const QRegion& area);

    QPointer<QWidget> m_window;
    QRegion m_dirty;
    QTimer m_next;
    bool m_active = false;
    bool m_rendering = false;
};

} // namespace inkvale
