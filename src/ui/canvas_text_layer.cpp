#include "ui/canvas_text_layer.h"

#include "models/multi_workspace_state.h"
#include "ui/interactive_text_widget.h"
#include "ui/text_input_dialog.h"

#include <utility>

namespace inkvale {

CanvasTextLayer::CanvasTextLayer(MultiWorkspaceState& drawing, QWidget* canvas, Hooks hooks)
    : m_drawing(drawing), m_canvas(canvas), m_hooks(std::move(hooks)) {}

void CanvasTextLayer::submitTextIfActive() {
    if (m_isTextInputVisible && m_textInputDialog)
        m_textInputDialog->submit();
}

void CanvasTextLayer::showTextInputDialog(QPointF position, std::optional<QString> initialText,
                                          std::optional<QString> editingId) {
    m_drawing.chrome().setTextEntryActive(true);
    m_isTextInputVisible = true;
    m_textInputPosition = position;
    m_textInputInitialText = std::move(initialText);
    m_editingTextId = std::move(editingId);
    m_hooks.rebuild();
}

void CanvasTextLayer::removeTextInputDialog() {
    if (!m_isTextInputVisible)
        return;
    m_drawing.chrome().setTextEntryActive(false);
    m_isTextInputVisible = false;
    m_textInputInitialText.reset();
    m_editingTextId.reset();
    m_hooks.rebuild();
}

void CanvasTextLayer::setDarkMode(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (m_textInputDialog)
        updateTextInputDialog();
}

void CanvasTextLayer::update() {
    updateTextWidgets();
    updateTextInputDialog();
}

void CanvasTextLayer::setGeometry(const QRect& area) {
    if (m_textInputDialog)
        m_textInputDialog->setGeometry(area);
}

void CanvasTextLayer::raiseWidgets() {
    for (const QString& id : std::as_const(m_textOrder))
        m_textWidgets.value(id)->raise();
    if (m_textInputDialog)
        m_textInputDialog->raise();
}

void CanvasTextLayer::updateTextWidgets() {
    const bool visible = m_drawing.chrome().areDrawingsVisible();
    const DrawingTool tool = m_drawing.pen().currentTool();
    const bool interactive = tool == DrawingTool::text || tool == DrawingTool::cursor;
    const std::optional<QString> selected = m_drawing.document().selectedTextElementId();

    QList<QString> order;
    QHash<QString, InteractiveTextWidget*> kept;
    bool structureChanged = false;
    if (visible) {
        for (const TextElement& element : m_drawing.document().textElements()) {
            if (element.id() == m_editingTextId || kept.contains(element.id()))
                continue;
            InteractiveTextWidget* widget = m_textWidgets.take(element.id());
            if (widget) {
                widget->setElement(element);
            } else {
                widget = new InteractiveTextWidget(element, m_canvas);
                wireTextWidget(widget, element.id());
                widget->show();
                structureChanged = true;
            }
            widget->setSelected(selected == element.id());
            widget->setInteractive(interactive);
            kept.insert(element.id(), widget);
            order.append(element.id());
        }
    }
    // The layer takes its new widgets before hiding the old ones: a hide under the pointer
    // reports an Enter beneath it, which can rebuild and come back here. A widget may be the one
    // whose callback led here, so it goes only once its call is done.
    const QHash<QString, InteractiveTextWidget*> goneWidgets = std::exchange(m_textWidgets, std::move(kept));
    for (InteractiveTextWidget* gone : goneWidgets) {
        gone->hide();
        gone->deleteLater();
        structureChanged = true;
    }
    if (order != m_textOrder) {
        m_textOrder = std::move(order);
        structureChanged = true;
    }
    if (structureChanged)
        m_hooks.restack();
}

void CanvasTextLayer::updateTextInputDialog() {
    if (!m_isTextInputVisible) {
        if (m_textInputDialog) {
            // Closing is usually asked for from inside the box's own submit, and the hide can
            // rebuild the canvas: forgotten first, deleted once the submit is done.
            TextInputDialog* const gone = std::exchange(m_textInputDialog, nullptr);
            gone->hide();
            gone->deleteLater();
        }
        return;
    }
    const TextInputConfig config{m_textInputPosition,
                                 QColor::fromRgba(m_drawing.pen().currentColor()),
                                 m_drawing.pen().currentStrokeWidth() * textFontSizePerWidth,
                                 m_drawing.pen().currentTool(),
                                 m_textInputInitialText,
                                 m_editingTextId,
                                 m_dark};
    if (m_textInputDialog) {
        m_textInputDialog->updateConfig(config);
        return;
    }
    auto* dialog = new TextInputDialog(config, m_canvas);
    dialog->setGeometry(m_canvas->rect());
    dialog->onSubmit = [this, dialog](const QString& text, QPointF position,
                                      const std::optional<QString>& editingId) {
        // A submit queued by a tool change may run after the box was closed: by a clear that
        // emptied the drawing, whose text must not come back.
        if (m_textInputDialog != dialog)
            return;
        if (editingId)
            m_drawing.updateTextElement(*editingId, position, text);
        else
            m_drawing.addTextElement(text, position);
        m_drawing.chrome().setTextEntryActive(false);
        removeTextInputDialog();
    };
    dialog->onCancel = [this] {
        m_drawing.chrome().setTextEntryActive(false);
        removeTextInputDialog();
    };
    m_textInputDialog = dialog;
    dialog->show();
    m_hooks.restack();
}

void CanvasTextLayer::wireTextWidget(InteractiveTextWidget* widget, const QString& id) {
    widget->onSelect = [this, id] { selectTextElement(id); };
    widget->onEdit = [this, id] {
        selectTextElement(id);
        if (const auto element = findTextElement(id))
            showTextInputDialog(element->position(), element->text(), id);
    };
    widget->onMove = [this, id](QPointF position) {
        m_drawing.document().updateTextElementLive(id, position);
    };
    widget->onEditStart = [this, id] { m_textElementBeforeEdit = findTextElement(id); };
    widget->onEditEnd = [this, id] {
        if (m_textElementBeforeEdit) {
            const TextElement before = *std::exchange(m_textElementBeforeEdit, std::nullopt);
            m_drawing.document().commitTextElementUpdate(id, before);
        }
    };
}

void CanvasTextLayer::selectTextElement(const QString& id) {
    const auto element = findTextElement(id);
    if (!element)
        return;
    // With the element selected, the colour and width calls also write back to it (one history
    // entry each), which is how a selected text is recoloured from the toolbar.
    m_drawing.document().setSelectedTextElement(id);
    m_drawing.setColor(element->color());
    m_drawing.setStrokeWidth(element->fontSize() / textFontSizePerWidth);
}

std::optional<TextElement> CanvasTextLayer::findTextElement(const QString& id) const {
    for (const TextElement& element : m_drawing.document().textElements())
        if (element.id() == id)
            return element;
    return std::nullopt;
}

} // namespace inkvale
