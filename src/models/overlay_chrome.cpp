/*
 * Holds the state of the toolbar, the whiteboard and the pointer and key flags. Single values go
 * through assign; a change that spans several fields writes them all first and then calls notify
 * once. collapse and expand work as a pair through m_wasWhiteboardBeforeCollapse, which carries
 * the whiteboard mode across the collapsed time.
 */
#include "models/overlay_chrome.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace inkvale {

OverlayChrome::OverlayChrome(ChangeHub& hub, QObject* parent) : StatePart(hub, parent) {}

void OverlayChrome::setDraggingToolbar(bool on) {
    assign(m_isDraggingToolbar, on);
}

void OverlayChrome::setToolbarPosition(QPointF position) {
    assign(m_toolbarPosition, position);
}

QCoro::Task<> OverlayChrome::triggerLocateToolbar(QPointF position) {
    m_toolbarPosition = position;
    if (m_isToolbarCollapsed) {
        m_isToolbarCollapsed = false;
        m_areDrawingsVisible = true;
    }
    m_isLocating = true;
    notify();
    // The object can be destroyed during the wait. The QPointer then reads null, and the coroutine
    // ends without touching a member.
    QPointer<OverlayChrome> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(locateMs));
    if (!self)
        co_return;
    m_isLocating = false;
    notify();
}

void OverlayChrome::setTextEntryActive(bool on) {
    assign(m_isTextEntryActive, on);
}

void OverlayChrome::setModifierClickThroughActive(bool on) {
    assign(m_isModifierClickThroughActive, on);
}

void OverlayChrome::setClearAnnotationsOnToolbarMinimize(bool on) {
    assign(m_clearAnnotationsOnToolbarMinimize, on);
}

void OverlayChrome::setKeepDrawingsOnCollapse(bool on) {
    // Applies to the next collapse, and to one in place now: the drawing comes back (or goes)
    // as the switch is flipped.
    m_keepDrawingsOnCollapse = on;
    if (m_isToolbarCollapsed)
        assign(m_areDrawingsVisible, on);
}

void OverlayChrome::setWhiteboardMode(bool on) {
    assign(m_isWhiteboardMode, on);
}

void OverlayChrome::collapse() {
    m_isToolbarCollapsed = true;
    // Must come before the whiteboard flag is cleared below, or expand would have nothing to bring
    // back.
    m_wasWhiteboardBeforeCollapse = m_isWhiteboardMode;
    m_areDrawingsVisible = m_keepDrawingsOnCollapse;
    m_isWhiteboardMode = false;
    notify();
}

bool OverlayChrome::expand() {
    m_isToolbarCollapsed = false;
    m_areDrawingsVisible = true;
    if (m_wasWhiteboardBeforeCollapse)
        m_isWhiteboardMode = true;
    notify();
    return m_wasWhiteboardBeforeCollapse;
}

// The dragging, text entry and click-through flags are not reset here: they keep their values
// through a reset to defaults.
void OverlayChrome::resetToDefaults() {
    m_clearAnnotationsOnToolbarMinimize = false;
    m_keepDrawingsOnCollapse = false;
    m_isToolbarCollapsed = false;
    m_areDrawingsVisible = true;
    m_isWhiteboardMode = false;
    m_wasWhiteboardBeforeCollapse = false;
    m_isLocating = false;
    m_toolbarPosition = defaultToolbarPosition;
    notify();
}

} // namespace inkvale
