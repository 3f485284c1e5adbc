/*
 * Builds the table from action ids to the functions that carry them out. The lambdas keep pointers
 * to the workspace and the settings, so both must outlive the table, while the targets structure
 * is read only during the build. Widths and colours are looked up when an action runs, not when
 * the table is made.
 */
#include "screens/hotkey_actions.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"

#include <algorithm>

namespace inkvale {

double steppedStrokeWidth(double current, int direction) {
    // From 5, a step up gives 7 and a step down 3; from 19, a step up would give 21 and stops at
    // 20.
    return std::clamp(current + 2.0 * direction, 2.0, 20.0);
}

HotkeyActions buildHotkeyActions(const HotkeyActionTargets& t) {
    MultiWorkspaceState* ws = &t.workspace;
    SettingsState* settings = &t.settings;
    HotkeyActions actions;
    actions.insert(QStringLiteral("toggle_toolbar"), [ws] { ws->toggleToolbarCollapse(); });
    actions.insert(QStringLiteral("clear"), [ws] { ws->clearAll(); });
    actions.insert(QStringLiteral("undo"), [ws] { ws->document().undo(); });
    actions.insert(QStringLiteral("redo"), [ws] { ws->document().redo(); });
    actions.insert(QStringLiteral("toggle_whiteboard"), t.toggleWhiteboard);

    const std::pair<const char*, DrawingTool> tools[] = {
        {"tool_cursor", DrawingTool::cursor},
        {"tool_freehand", DrawingTool::freehand},
        {"tool_highlighter", DrawingTool::highlighter},
        {"tool_line", DrawingTool::line},
        {"tool_rectangle", DrawingTool::rectangle},
        {"tool_blur", DrawingTool::blur},
        {"tool_circle", DrawingTool::circle},
        {"tool_ellipse", DrawingTool::ellipse},
        {"tool_arrow", DrawingTool::arrow},
        {"tool_text", DrawingTool::text},
        {"tool_eraser", DrawingTool::eraser},
        {"tool_laser", DrawingTool::laserPointer},
        {"tool_magnifier", DrawingTool::magnifier},
    };
    // The tool is copied into each lambda because the array ends with this function. The capture
    // is spelled out since C++ before C++20 cannot capture a structured binding by its name alone.
    for (const auto& [id, tool] : tools)
        actions.insert(QString::fromLatin1(id), [ws, tool = tool] { ws->setTool(tool); });

    actions.insert(QStringLiteral("screenshot_full"), t.takeScreenshot);
    actions.insert(QStringLiteral("screenshot_region"), t.takeRegionScreenshot);
    actions.insert(QStringLiteral("stroke_decrease"),
                   [ws] { ws->setStrokeWidth(steppedStrokeWidth(ws->pen().currentStrokeWidth(), -1)); });
    actions.insert(QStringLiteral("stroke_increase"),
                   [ws] { ws->setStrokeWidth(steppedStrokeWidth(ws->pen().currentStrokeWidth(), +1)); });
    // Ids count from 1 and the palette from 0: "color_1" takes entry 0 and "color_4" entry 3.
    for (int i = 0; i < 4; ++i) {
        actions.insert(QStringLiteral("color_%1").arg(i + 1), [ws, settings, i] {
            const auto& colors = settings->values().quickColors;
            if (i < colors.size()) // a palette with fewer entries has no such colour
                ws->setColor(colors.at(i));
        });
    }
    return actions;
}

} // namespace inkvale
