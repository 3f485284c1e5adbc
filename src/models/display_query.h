#pragma once

#include "models/edge_rect.h"

#include <QList>
#include <QPointF>

namespace inkvale {

// Where the displays lie, for what is drawn per display (the whiteboard): one rectangle per
// display and the top-left of their union, in logical pixels of the virtual desktop. Answers
// may throw when the desktop cannot be asked.
class DisplayQuery {
public:
    virtual ~DisplayQuery() = default;
    virtual QList<EdgeRect> getAllDisplayBounds() const = 0;
    virtual QPointF getTotalOffset() const = 0;
};

} // namespace inkvale
