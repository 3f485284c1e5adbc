#pragma once

#include "models/drawing_content.h"

#include <memory>

namespace inkvale {

// One undoable change. Actions hold immutable values, ids and list positions only, so
// replaying them never depends on objects that changed since. redo() also performs an
// action the first time. Both answer whether anything changed (and the state must notify).
class DrawAction;
using DrawActionPtr = std::shared_ptr<const DrawAction>;

// How many elements of each kind came in beneath the drawing's own.
struct ElementsBeneath {
    qsizetype strokes = 0;
    qsizetype texts = 0;
    qsizetype regions = 0;
};

class DrawAction {
public:
    virtual ~DrawAction() = default;
    virtual bool undo(DrawingContent& content) const = 0;
    virtual bool redo(DrawingContent& content) const = 0;
    // The same step over the drawing once `beneath` came in under it (a file loaded beneath what
    // was drawn while it was read): the positions it holds move up by as many. None when it
    // holds no positions.
    virtual DrawActionPtr over(const ElementsBeneath&) const { return nullptr; }
};

} // namespace inkvale
