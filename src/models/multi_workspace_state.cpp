/*
 * Owns one drawing state as its child and forwards its changed() signal until disposal.
 */
#include "models/multi_workspace_state.h"

namespace inkvale {

MultiWorkspaceState::MultiWorkspaceState(DrawingStateEnvironment env, QObject* parent)
    : QObject(parent), m_drawingState(new DrawingState(std::move(env), this)) {
    connect(m_drawingState, &DrawingState::changed, this, &MultiWorkspaceState::changed);
}

MultiWorkspaceState::~MultiWorkspaceState() = default;

void MultiWorkspaceState::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    // Cut first, so that changes announced during the state's own disposal no longer reach
    // listeners here.
    disconnect(m_drawingState, nullptr, this, nullptr);
    m_drawingState->dispose();
}

} // namespace inkvale
