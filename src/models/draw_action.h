#pragma once

#include "models/drawing_content.h"

#include <memory>

namespace inkvale {

// One undoable change. Actions hold immutable values, ids and list positions only, so
// replaying them never depends on objects that changed since. redo() also performs an
// action the first time. Both answer whether anything changed (and the state must notify).
class DrawAction {
public:
    virtual ~DrawAction() = default;
    virtual bool undo(DrawingContent& content) const = 0;
    virtual bool redo(DrawingContent& content) const = 0;
};

using DrawActionPtr = std::shared_ptr<const DrawAction>;

} // namespace inkvale
