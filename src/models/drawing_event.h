#pragma once

namespace inkvale {

// What the drawing state announces on its event channel; the canvas reacts to clear.
enum class DrawingEvent { undo, redo, clear };

} // namespace inkvale
