#pragma once

#include "models/state_part.h"

#include <QPointF>

#include <qcoro/qcorotask.h>

namespace inkvale {

class DrawingState;

// What surrounds the drawing on screen: the toolbar (where it is, collapsed, dragged, being
// located), the whiteboard, and the moments the overlay must leave the pointer or keys alone
// (a text being typed, a held click-through combination).
class OverlayChrome : public StatePart {
    Q_OBJECT
public:
    static constexpr int locateMs = 1500;
    static constexpr QPointF defaultToolbarPosition{20, 20};

    explicit OverlayChrome(ChangeHub& hub, QObject* parent = nullptr);

    QPointF toolbarPosition() const { return m_toolbarPosition; }
    bool isDraggingToolbar() const { return m_isDraggingToolbar; }
    bool isToolbarCollapsed() const { return m_isToolbarCollapsed; }
    bool isLocating() const { return m_isLocating; }
    bool areDrawingsVisible() const { return m_areDrawingsVisible; }
    bool isWhiteboardMode() const { return m_isWhiteboardMode; }
    bool wasWhiteboardBeforeCollapse() const { return m_wasWhiteboardBeforeCollapse; }
    bool isTextEntryActive() const { return m_isTextEntryActive; }
    bool isModifierClickThroughActive() const { return m_isModifierClickThroughActive; }
    bool clearAnnotationsOnToolbarMinimize() const { return m_clearAnnotationsOnToolbarMinimize; }
    bool keepDrawingsOnCollapse() const { return m_keepDrawingsOnCollapse; }

    void setDraggingToolbar(bool on);
    void setToolbarPosition(QPointF position);
    // Shows the toolbar at position with a glow for a moment; expands it when collapsed (the
    // whiteboard is not restored).
    QCoro::Task<> triggerLocateToolbar(QPointF position);
    void setTextEntryActive(bool on);
    void setModifierClickThroughActive(bool on);
    void setClearAnnotationsOnToolbarMinimize(bool on);
    void setKeepDrawingsOnCollapse(bool on);

private:
    // Collapsing, expanding and the whiteboard also change the tool and the drawing, so only
    // the drawing state changes these.
    friend class DrawingState;
    void setWhiteboardMode(bool on);
    // Collapses: hides the whiteboard, remembering it, and the drawings unless they are to stay.
    void collapse();
    // Expands: shows the drawings again; answers whether the whiteboard comes back.
    bool expand();
    void resetToDefaults();

    QPointF m_toolbarPosition = defaultToolbarPosition;
    bool m_isDraggingToolbar = false;
    bool m_isToolbarCollapsed = false;
    bool m_isLocating = false;
    bool m_areDrawingsVisible = true;
    bool m_isWhiteboardMode = false;
    bool m_wasWhiteboardBeforeCollapse = false;
    bool m_isTextEntryActive = false;
    bool m_isModifierClickThroughActive = false;
    bool m_clearAnnotationsOnToolbarMinimize = false;
    bool m_keepDrawingsOnCollapse = false;
};

} // namespace inkvale
