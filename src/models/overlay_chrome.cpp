#include "models/overlay_chrome.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace inkvale {

namespace {
// Sets field to value; answers whether that changed it.
template <typename T> bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

OverlayChrome::OverlayChrome(ChangeHub& hub, QObject* parent) : StatePart(hub, parent) {}

void OverlayChrome::setDraggingToolbar(bool on) {
    if (assign(m_isDraggingToolbar, on))
        notify();
}

void OverlayChrome::setToolbarPosition(QPointF position) {
    if (assign(m_toolbarPosition, position))
        notify();
}

QCoro::Task<> OverlayChrome::triggerLocateToolbar(QPointF position) {
    m_toolbarPosition = position;
    if (m_isToolbarCollapsed) {
        m_isToolbarCollapsed = false;
        m_areDrawingsVisible = true;
    }
    m_isLocating = true;
    notify();
    QPointer<OverlayChrome> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(locateMs));
    if (!self)
        co_return;
    m_isLocating = false;
    notify();
}

void OverlayChrome::setTextEntryActive(bool on) {
    if (assign(m_isTextEntryActive, on))
        notify();
}

void OverlayChrome::setModifierClickThroughActive(bool on) {
    if (assign(m_isModifierClickThroughActive, on))
        notify();
}

void OverlayChrome::setClearAnnotationsOnToolbarMinimize(bool on) {
    if (assign(m_clearAnnotationsOnToolbarMinimize, on))
        notify();
}

void OverlayChrome::setWhiteboardMode(bool on) {
    if (assign(m_isWhiteboardMode, on))
        notify();
}

void OverlayChrome::collapse() {
    m_isToolbarCollapsed = true;
    m_wasWhiteboardBeforeCollapse = m_isWhiteboardMode;
    m_areDrawingsVisible = false;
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

void OverlayChrome::resetToDefaults() {
    m_clearAnnotationsOnToolbarMinimize = false;
    m_isToolbarCollapsed = false;
    m_areDrawingsVisible = true;
    m_isWhiteboardMode = false;
    m_wasWhiteboardBeforeCollapse = false;
    m_isLocating = false;
    m_toolbarPosition = defaultToolbarPosition;
    notify();
}

} // namespace inkvale
