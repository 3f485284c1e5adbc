#include "models/multi_workspace_state.h"

#include "base/log.h"

#include <QPointer>

namespace inkvale {

MultiWorkspaceState::MultiWorkspaceState(DrawingStateEnvironment env, QObject* parent)
    : QObject(parent), m_drawingState(new DrawingState(std::move(env), this)) {
    connect(m_drawingState, &DrawingState::changed, this, &MultiWorkspaceState::changed);
}

MultiWorkspaceState::~MultiWorkspaceState() = default;

void MultiWorkspaceState::updateTextElement(const QString& id, QPointF position, const QString& text) {
    m_drawingState->updateTextElement(id, {.text = text, .position = position});
}

void MultiWorkspaceState::setTool(DrawingTool tool) {
    // The tool changes first: a capture that completes at once must find the blur tool
    // current, or the notification step would drop the fresh still straight away.
    m_drawingState->setTool(tool);
    if (tool == DrawingTool::blur)
        freezeBackground(true); // not awaited: the tool is usable at once, the still follows
}

QCoro::Task<> MultiWorkspaceState::loadContent() {
    QPointer<MultiWorkspaceState> self(this);
    co_await m_drawingState->loadContent();
    if (!self)
        co_return;
    if (!m_drawingState->blurRegions().isEmpty() && m_drawingState->frozenBackground().isNull())
        co_await freezeBackground();
}

QCoro::Task<> MultiWorkspaceState::freezeBackground(bool force) {
    if (m_isFreezing)
        co_return;
    if (!force && !m_drawingState->frozenBackground().isNull())
        co_return;
    m_isFreezing = true;
    QPointer<MultiWorkspaceState> self(this);
    try {
        co_await m_drawingState->capturePrivacyMaskBackground();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Failed to capture privacy-mask background: ") + QString::fromUtf8(e.what()));
    }
    if (self)
        m_isFreezing = false;
}

void MultiWorkspaceState::initializeDefaults(const DrawingDefaults& settings) {
    m_drawingState->setColor(settings.defaultColor);
    m_drawingState->setToolbarPosition(settings.toolbarPosition);
    m_drawingState->setPrivacyEffect(settings.privacyEffect);
    m_drawingState->setBlurSettings(settings.blurClearOnMinimize, settings.blurAllowUndoRedo,
                                    settings.blurAllowEraser, settings.blurAllowClearAll);
}

void MultiWorkspaceState::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_drawingState, nullptr, this, nullptr);
    m_drawingState->dispose();
}

} // namespace inkvale
