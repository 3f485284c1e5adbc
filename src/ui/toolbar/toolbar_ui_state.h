#pragma once

#include "models/drawing_tool.h"

#include <QPointF>
#include <QRgb>

namespace inkvale {

class MultiWorkspaceState;

// The ten values of the drawing the toolbar shows. The toolbar keeps the last one it built from
// and rebuilds only when a newly selected one differs, so changes elsewhere in the drawing (a
// stroke being drawn, the laser fading) never touch it.
struct ToolbarUiState {
    QPointF toolbarPosition;
    bool isDrawingMode = false;
    bool isDraggingToolbar = false;
    DrawingTool currentTool = DrawingTool::cursor;
    double currentStrokeWidth = 0;
    QRgb currentColor = 0;
    bool areDrawingsVisible = true;
    bool isWhiteboardMode = false;
    bool isToolbarCollapsed = false;
    bool isLocating = false;

    friend bool operator==(const ToolbarUiState&, const ToolbarUiState&) = default;
};

ToolbarUiState selectToolbarUiState(const MultiWorkspaceState& workspace);

} // namespace inkvale
