/*
 * A hold key cancels only the drawing condition; each of the others makes the window take input by
 * itself.
 */
#include "screens/click_through_rule.h"

namespace inkvale {

bool windowTakesInput(const ClickThroughInputs& in) {
    const bool drawing =
        in.isDrawingMode && in.currentTool != DrawingTool::cursor && !in.isHoldToInteractActive;
    return drawing || in.isPrimed || in.openPopupCount > 0 || in.isCapturingScreenshot || in.isPreviewShown ||
           in.isSnackBarVisible || in.isPointerOverUi;
}

} // namespace inkvale
