#pragma once

#include "models/drawing_tool.h"

namespace inkvale {

// Everything that decides whether the overlay takes pointer input or lets it through.
struct ClickThroughInputs {
    bool isDrawingMode = false;
    DrawingTool currentTool = DrawingTool::cursor;
    bool isHoldToInteractActive = false;
    bool isPrimed = false; // inside the short window after the overlay came back
    int openPopupCount = 0;
    bool isCapturingScreenshot = false;
    bool isPreviewShown = false;
    bool isSnackBarVisible = false;
    bool isPointerOverUi = false;
};

// True when the window must take pointer input; otherwise clicks go to the programs beneath.
bool windowTakesInput(const ClickThroughInputs& in);

} // namespace inkvale
