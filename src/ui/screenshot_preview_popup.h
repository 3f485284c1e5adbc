#pragma once

#include <QImage>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace inkvale {

struct PreviewTiming {
    int animationMs = 300;
    int dismissMs = 5000;    // after appearing
    int afterLeaveMs = 2000; // after the pointer left the card
};

// A small card with the thumbnail of a screenshot just saved. A click opens the picture in the
// desktop's viewer; it slides away by itself after a few seconds, or at once when closed.
// The widget is larger than the card by its shadow; `cardRect` is the card itself.
class ScreenshotPreviewPopup : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString imagePath;
        std::function<void()> onDismiss;
        std::function<void(const QString&)> openInViewer;
    };

    static constexpr int cardWidth = 200;
    static constexpr int maxThumbnailHeight = 140;
    static constexpr int brokenImageHeight = 80;
    static constexpr int shadowMargin = 24;

    ScreenshotPreviewPopup(Inputs inputs, QWidget* parent = nullptr, PreviewTiming timing = {});
    ~ScreenshotPreviewPopup() override;

    const QString& imagePath() const { return m_inputs.imagePath; }
    QRect cardRect() const;
    QRect closeButtonRect() const;
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    bool isAnimatingOut() const { return m_isAnimatingOut; }
    bool isDismissTimerActive() const { return m_dismissTimer.isActive(); }
    int dismissTimerInterval() const { return m_dismissTimer.interval(); }
    // 0 hidden to 1 in place.
    double progress() const { return m_progress; }

    void animateOut();
    void openInViewer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int cardHeight() const;
    void paintShadow(QPainter& painter, const QRectF& card);

    Inputs m_inputs;
    PreviewTiming m_timing;
    QImage m_thumbnail;
    QImage m_shadow;
    QVariantAnimation m_animation;
    QTimer m_dismissTimer;
    double m_progress = 0;
    bool m_isAnimatingOut = false;
};

} // namespace inkvale
