#pragma once

#include "models/settings.h"

#include <QList>

namespace inkvale {

// The kinds of item the toolbar's tools area can hold, after the handle.
enum class ToolbarItem {
    cursor,
    drawGroup,
    shapesGroup,
    eraser,
    divider,
    strokeWidth,
    whiteboard,
    laserPointer,
    undo,
    redo,
    clear,
    screenshotGroup,
    privacyRegion,
    magnifier,
    settings,
    quickColors,
    colorSelector,
    spacer,
};

// The tools area, in order, for a tool list: the user-ordered section first, then the items
// with a fixed place, each present only while its tool is enabled.
QList<ToolbarItem> toolbarItemSequence(const QList<ToolConfig>& tools);

} // namespace inkvale
