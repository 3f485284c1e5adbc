#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace inkvale {

// Where the lens and its picture sit for a pointer position: the lens box in overlay
// coordinates, and the picture's rectangle inside the lens (stretched to twice the screen, so
// the desktop point under the pointer sits at the lens centre at twice its size).
struct MagnifierLensLayout {
    QRectF lens;
    QRectF picture;
};

MagnifierLensLayout magnifierLensLayout(QPointF position, QSizeF screenSize);

// The magnifier's round lens around the pointer: the desktop picture twice its size (a dark
// fill until there is one), a rim in the accent colour and a soft shadow. It takes no input.
// A new picture is read in a later turn of the event loop; the previous one stays on screen
// meanwhile, so the lens never shows a gap.
class MagnifierLens : public QWidget {
public:
    static constexpr double diameter = 200;
    static constexpr double zoom = 2;
    static constexpr double rimWidth = 3;
    static constexpr QRgb emptyFill = 0xFF212121;

    explicit MagnifierLens(QWidget* parent);

    // The pointer (none: the lens hides), in the parent's coordinates.
    void setPosition(std::optional<QPointF> position);
    // The overlay's logical size, which the picture covers whatever its pixel size.
    void setScreenSize(QSizeF size);
    // picture: the picture itself when its maker still has it (shown at once, even before its
    // file is written); null: the file at path is read.
    void setImagePath(std::optional<QString> path, const QImage& picture = QImage());
    void setRimColor(QRgb color);

    // The picture shown (null: the dark fill), for tests.
    const QImage& picture() const { return m_picture; }
    // True from a new path until its picture has been read (on a worker thread).
    bool isLoading() const { return m_loadPending; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void loadPicture();

    std::optional<QPointF> m_position;
    QSizeF m_screenSize;
    std::optional<QString> m_imagePath;
    QImage m_picture;
    QRgb m_rimColor = 0xFF22D3EE;
    bool m_loadPending = false;
    bool m_reading = false; // a worker decodes a picture now
    struct ReadPicture {
        QImage picture;
        QString error;
    };
    QPointF m_lensOffset; // the lens box's top-left inside the widget
};

} // namespace inkvale
