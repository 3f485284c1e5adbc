#include "ui/magnifier_lens.h"

#include "base/log.h"
#include "render/gaussian_blur.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace inkvale {

namespace {

constexpr double radius = MagnifierLens::diameter / 2;
// The shadow: black at 35 %, blur radius 8 (a Gaussian of sigma 0.58 x radius + 0.5).
constexpr double shadowBlurRadius = 8;
constexpr double shadowOpacity = 0.35;
constexpr int margin = 20; // room for the shadow around the lens

// The shadow never changes, so it is made once.
const QImage& shadowImage() {
    static const QImage image = [] {
        const int size = static_cast<int>(MagnifierLens::diameter) + 2 * margin;
        QImage disc(size, size, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround(255 * shadowOpacity))));
        p.drawEllipse(QRectF(margin, margin, MagnifierLens::diameter, MagnifierLens::diameter));
        p.end();
        return gaussianBlurred(disc, shadowBlurRadius * 0.57735 + 0.5);
    }();
    return image;
}

} // namespace

MagnifierLensLayout magnifierLensLayout(QPointF position, QSizeF screenSize) {
    const QRectF lens(position.x() - radius, position.y() - radius, MagnifierLens::diameter,
                      MagnifierLens::diameter);
    const QRectF picture(-MagnifierLens::zoom * position.x() + radius,
                         -MagnifierLens::zoom * position.y() + radius,
                         MagnifierLens::zoom * screenSize.width(), MagnifierLens::zoom * screenSize.height());
    return {lens, picture};
}

MagnifierLens::MagnifierLens(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void MagnifierLens::setPosition(std::optional<QPointF> position) {
    if (position == m_position)
        return;
    m_position = position;
    place();
}

void MagnifierLens::setScreenSize(QSizeF size) {
    if (size == m_screenSize)
        return;
    m_screenSize = size;
    update();
}

void MagnifierLens::setImagePath(std::optional<QString> path, const QImage& picture) {
    if (!picture.isNull()) {
        // Shown as it is, with or without its file yet; a read in flight is dropped when it ends.
        m_imagePath = std::move(path);
        m_loadPending = false;
        if (picture.cacheKey() != m_picture.cacheKey()) {
            m_picture = picture;
            update();
        }
        return;
    }
    if (path == m_imagePath)
        return;
    m_imagePath = std::move(path);
    if (!m_imagePath) {
        // The picture's purpose has ended with its file; the next one starts from the dark fill.
        m_picture = QImage();
        m_loadPending = false;
        update();
        return;
    }
    if (m_loadPending && !m_reading)
        return;
    m_loadPending = true;
    // Read after this turn, so choosing the tool shows the lens at once.
    QTimer::singleShot(0, this, &MagnifierLens::loadPicture);
}

void MagnifierLens::setRimColor(QRgb color) {
    if (color == m_rimColor)
        return;
    m_rimColor = color;
    update();
}

void MagnifierLens::loadPicture() {
    if (!m_loadPending || m_reading)
        return;
    if (!m_imagePath) {
        m_loadPending = false;
        return;
    }
    // Decoded on a worker thread: a photo-like desktop's PNG takes a good part of a second, and
    // the pointer and the strokes must not wait for it.
    const QString path = *m_imagePath;
    m_reading = true;
    auto* watcher = new QFutureWatcher<ReadPicture>(this);
    connect(watcher, &QFutureWatcher<ReadPicture>::finished, this, [this, watcher, path] {
        const ReadPicture read = watcher->result();
        watcher->deleteLater();
        m_reading = false;
        if (m_imagePath != path) {
            // Another path came meanwhile (or none): read that one instead.
            if (m_loadPending)
                loadPicture();
            return;
        }
        m_loadPending = false;
        if (read.picture.isNull()) {
            // The previous picture stays: a lens that keeps an older still beats a dark one.
            logLine(QStringLiteral("Failed to load magnifier picture: ") + read.error);
            return;
        }
        m_picture = read.picture;
        update();
    });
    watcher->setFuture(QtConcurrent::run([path] {
        QImageReader reader(path);
        ReadPicture read;
        read.picture = reader.read();
        if (read.picture.isNull())
            read.error = reader.errorString();
        return read;
    }));
}

void MagnifierLens::place() {
    if (!m_position) {
        hide();
        return;
    }
    const QRectF lens = magnifierLensLayout(*m_position, m_screenSize).lens;
    const QPoint origin(static_cast<int>(std::floor(lens.left())) - margin,
                        static_cast<int>(std::floor(lens.top())) - margin);
    m_lensOffset = lens.topLeft() - QPointF(origin);
    const int size = static_cast<int>(diameter) + 2 * margin + 1;
    setGeometry(QRect(origin, QSize(size, size)));
    update();
    show();
}

void MagnifierLens::paintEvent(QPaintEvent*) {
    if (!m_position)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(m_lensOffset - QPointF(margin, margin), shadowImage());

    const QRectF circle(m_lensOffset, QSizeF(diameter, diameter));
    painter.setPen(Qt::NoPen);
    const QRectF picture = magnifierLensLayout(*m_position, m_screenSize).picture;
    if (m_picture.isNull() || picture.isEmpty()) {
        painter.setBrush(QColor::fromRgba(emptyFill));
    } else {
        // The picture as a brush stretched to twice the screen: only the circle's pixels are
        // sampled, however large the picture is.
        QBrush brush(m_picture);
        brush.setTransform(
            QTransform::fromTranslate(m_lensOffset.x() + picture.left(), m_lensOffset.y() + picture.top())
                .scale(picture.width() / m_picture.width(), picture.height() / m_picture.height()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setBrush(brush);
    }
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(m_rimColor), rimWidth));
    painter.drawEllipse(circle.adjusted(rimWidth / 2, rimWidth / 2, -rimWidth / 2, -rimWidth / 2));
}

} // namespace inkvale
