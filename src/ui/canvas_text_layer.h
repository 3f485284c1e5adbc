#pragma once

#include "models/text_element.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace inkvale {

class InteractiveTextWidget;
class MultiWorkspaceState;
class TextInputDialog;

// The texts on the canvas and the box they are typed in: one InteractiveTextWidget per text
// element of the drawing, kept by id and updated in place, and the one TextInputDialog while an
// entry is open. Selecting, moving and editing a text go to the drawing; the widgets are the
// canvas's children, stacked by the canvas among its other layers.
class CanvasTextLayer {
public:
    struct Hooks {
        // The entry opened or closed: the canvas brings every layer up to date.
        std::function<void()> rebuild;
        // Widgets came or went or changed order.
        std::function<void()> restack;
    };

    CanvasTextLayer(MultiWorkspaceState& drawing, QWidget* canvas, Hooks hooks);

    // An open text box is submitted.
    void submitTextIfActive();
    void showTextInputDialog(QPointF position, std::optional<QString> initialText,
                             std::optional<QString> editingId);
    // Closes the box and drops what was typed.
    void removeTextInputDialog();
    // The overlay's theme, for the text entry's frame.
    void setDarkMode(bool dark);

    // Brings the text widgets and the entry box in line with the drawing.
    void update();
    void setGeometry(const QRect& area);
    // Raises the texts in drawing order and the entry box above them, above whatever the canvas
    // raised before.
    void raiseWidgets();

    bool isTextInputVisible() const { return m_isTextInputVisible; }
    TextInputDialog* textInputDialog() const { return m_textInputDialog; }
    InteractiveTextWidget* textWidget(const QString& id) const { return m_textWidgets.value(id); }

private:
    void updateTextWidgets();
    void updateTextInputDialog();
    void wireTextWidget(InteractiveTextWidget* widget, const QString& id);
    void selectTextElement(const QString& id);
    std::optional<TextElement> findTextElement(const QString& id) const;

    MultiWorkspaceState& m_drawing;
    QWidget* m_canvas;
    Hooks m_hooks;

    QHash<QString, InteractiveTextWidget*> m_textWidgets;
    QList<QString> m_textOrder;
    TextInputDialog* m_textInputDialog = nullptr;
    bool m_dark = false;

    bool m_isTextInputVisible = false;
    QPointF m_textInputPosition;
    std::optional<QString> m_textInputInitialText;
    std::optional<QString> m_editingTextId;
    std::optional<TextElement> m_textElementBeforeEdit;
};

} // namespace inkvale
