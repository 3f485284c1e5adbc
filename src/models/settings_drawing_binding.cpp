#include "models/settings_drawing_binding.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"

#include <QPointer>

namespace inkvale {

SettingsDrawingBinding::SettingsDrawingBinding(MultiWorkspaceState& workspace, SettingsState& settings,
                                               QObject* parent)
    : QObject(parent), m_workspace(workspace), m_settings(settings) {}

void SettingsDrawingBinding::remember(const Settings& values) {
    const DrawingDefaults defaults = values.drawingDefaults();
    m_applied = {
        .defaultColor = defaults.defaultColor,
        .toolbarPosition = defaults.toolbarPosition,
        .privacyEffect = defaults.privacyEffect,
        .regionRules = defaults.regionRules,
        .useSeparateStrokeWidths = values.useSeparateStrokeWidths,
        .clearAnnotationsOnMinimize = values.clearAnnotationsOnMinimize,
        .keepDrawingsOnCollapse = values.keepDrawingsOnCollapse,
    };
}

void SettingsDrawingBinding::start() {
    // Drops the connections of an earlier start, so a second start() does not make each handler
    // run twice.
    stop();
    remember(m_settings.values());
    m_storedColor = m_workspace.pen().currentColor();
    m_connections << connect(&m_settings, &SettingsState::changed, this,
                             &SettingsDrawingBinding::onSettingsChanged);
    m_connections << connect(&m_workspace.pen(), &DrawingPen::changed, this,
                             &SettingsDrawingBinding::onPenChanged);
}

void SettingsDrawingBinding::stop() {
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_workspace.pen().setOnStrokeWidthChanged({});
}

void SettingsDrawingBinding::applyAll() {
    const Settings& values = m_settings.values();
    remember(values);
    m_workspace.initializeDefaults(values.drawingDefaults());
    m_workspace.pen().setUseSeparateStrokeWidths(values.useSeparateStrokeWidths);
    m_workspace.chrome().setClearAnnotationsOnToolbarMinimize(values.clearAnnotationsOnMinimize);
    m_workspace.chrome().setKeepDrawingsOnCollapse(values.keepDrawingsOnCollapse);
    if (!values.strokeWidthsByTool.isEmpty())
        m_workspace.pen().loadStrokeWidths(values.strokeWidthsByTool);
    QPointer<SettingsDrawingBinding> self(this);
    m_workspace.pen().setOnStrokeWidthChanged([self] {
        if (self)
            self->m_settings.saveStrokeWidths(self->m_workspace.pen().getStrokeWidthsMap());
    });
}

void SettingsDrawingBinding::onSettingsChanged() {
    const Settings& values = m_settings.values();
    const Applied before = m_applied;
    remember(values);
    const Applied& now = m_applied;
    if (now.defaultColor != before.defaultColor) {
        m_storedColor = now.defaultColor; // the drawing's own answer must not come back here
        m_workspace.setColor(now.defaultColor);
    }
    if (now.toolbarPosition != before.toolbarPosition)
        m_workspace.chrome().setToolbarPosition(now.toolbarPosition);
    if (now.privacyEffect != before.privacyEffect)
        m_workspace.pen().setPrivacyEffect(now.privacyEffect);
    if (now.regionRules != before.regionRules)
        m_workspace.document().setRegionRules(now.regionRules);
    if (now.useSeparateStrokeWidths != before.useSeparateStrokeWidths)
        m_workspace.pen().setUseSeparateStrokeWidths(now.useSeparateStrokeWidths);
    if (now.clearAnnotationsOnMinimize != before.clearAnnotationsOnMinimize)
        m_workspace.chrome().setClearAnnotationsOnToolbarMinimize(now.clearAnnotationsOnMinimize);
    if (now.keepDrawingsOnCollapse != before.keepDrawingsOnCollapse)
        m_workspace.chrome().setKeepDrawingsOnCollapse(now.keepDrawingsOnCollapse);
}

// With red stored and blue picked, both remembered colours turn blue first; setDefaultColor() then
// announces, and onSettingsChanged() compares blue with blue and leaves the pen alone.
void SettingsDrawingBinding::onPenChanged() {
    const QRgb color = m_workspace.pen().currentColor();
    // Also ends the round trip of a colour that onSettingsChanged() has just set, since
    // m_storedColor already holds it.
    if (color == m_storedColor)
        return;
    m_storedColor = color;
    m_applied.defaultColor = color; // set before storing, so the announcement finds nothing new
    m_settings.setDefaultColor(color);
}

} // namespace inkvale
