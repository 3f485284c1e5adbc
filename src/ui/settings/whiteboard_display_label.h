#pragma once

#include "platform/display_facility.h"

#include <QString>

namespace inkvale {

// "Display " and the display's place in the list counted from 1, followed by its name in
// parentheses unless it has none or the name is a device path (starting with "\\.\").
QString whiteboardDisplayLabel(int index, const Display& display);

} // namespace inkvale
