#pragma once

#include "models/drawing_tool.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace inkvale {

// The card the entry is typed on: its fill and its one-pixel border.
struct EntryFrameLook {
    QColor background;
    QColor border;
};
EntryFrameLook entryFrameLook(const QColor& text, bool dark);

struct TextInputConfig {
    QPointF initialPosition;
    QColor color;
    double fontSize = 16;
    DrawingTool tool = DrawingTool::text;
    std::optional<QString> initialText;
    std::optional<QString> editingId;
    // The entry's frame follows the overlay's theme.
    bool dark = false;
};

// The one-line text entry box. It is a transparent layer over the whole canvas (its parent):
// the typed text and a blinking caret sit at the current position, a tap anywhere else on the
// layer ends the entry, and dragging the text moves it. It draws its own caret and reads keys
// itself rather than wrapping a line edit, so what is typed looks exactly like the finished text.
class TextInputDialog : public QWidget {
public:
    TextInputDialog(const TextInputConfig& config, QWidget* parent);
    ~TextInputDialog() override;

    // The canvas hands in fresh inputs on each rebuild. Another element, position or initial
    // text starts the entry afresh; switching to a tool other than text submits after the frame.
    void updateConfig(const TextInputConfig& config);

    // Reports the text (unless a new entry is blank) and then closes; runs at most once.
    void submit();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    std::function<void(const QString& text, QPointF position, const std::optional<QString>& editingId)>
        onSubmit;
    std::function<void()> onCancel;

    QString enteredText() const { return m_enteredText; }
    QPointF currentPosition() const { return m_currentPosition; }
    // The font size the text is shown at: the requested size kept within 16 to 72.
    double effectiveFontSize() const;
    // The caret's opacity at the current point of its blink, 1 (shown) to 0 (hidden).
    double caretOpacity() const;
    // Stops the blink at the given point of its one-second cycle, for tests and still pictures.
    void holdCaretAt(int milliseconds);

    // The text and caret, in this widget's (that is, the canvas's) coordinates; empty when
    // the position or size cannot be drawn.
    QRectF rowRect() const;
    QRectF frameRect() const;
    QRectF caretRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class PressKind { none, onRow, outside };

    void resetFromConfig();
    void focusAfterFrame();
    void cancel();
    void append(const QString& typed);
    bool isDrawable() const;
    double textWidth() const;
    QRectF caretGlowRect() const;
    QRect rowPaintRect() const;
    const QImage& caretGlow();

    TextInputConfig m_config;
    QString m_enteredText;
    QPointF m_currentPosition;
    bool m_isSubmitted = false;
    QVariantAnimation* m_caretAnimation = nullptr;

    PressKind m_press = PressKind::none;
    QPointF m_pressPoint;
    QPointF m_positionAtPress;
    bool m_moved = false;

    // The caret's glow, blurred once per caret size and colour.
    QImage m_glow;
    QSize m_glowCaretSize;
    QColor m_glowColor;
};

} // namespace inkvale
