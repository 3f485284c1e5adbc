/*
 * Copies the toolbar's values out of the workspace's pen and overlay chrome into one plain struct,
 * so that two snapshots can be compared with ==. The designated initialisers must follow the
 * struct's member order, and a member left out would keep its default.
 */
#include "ui/toolbar/toolbar_ui_state.h"

#include "models/multi_workspace_state.h"

namespace inkvale {

ToolbarUiState selectToolbarUiState(const MultiWorkspaceState& workspace) {
    const DrawingPen& pen = workspace.pen();
    const OverlayChrome& chrome = workspace.chrome();
    return ToolbarUiState{
        .toolbarPosition = chrome.toolbarPosition(),
        .isDrawingMode = pen.isDrawingMode(),
        .isDraggingToolbar = chrome.isDraggingToolbar(),
        .currentTool = pen.currentTool(),
        .currentStrokeWidth = pen.currentStrokeWidth(),
        .currentColor = pen.currentColor(),
        .areDrawingsVisible = chrome.areDrawingsVisible(),
        .isWhiteboardMode = chrome.isWhiteboardMode(),
        .isToolbarCollapsed = chrome.isToolbarCollapsed(),
        .isLocating = chrome.isLocating(),
    };
}

} // namespace inkvale
