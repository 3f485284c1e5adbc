#pragma once

namespace inkvale {

// How privacy regions take part in the history, the eraser, clearing and collapsing. Copied in
// from the settings; they change nothing that shows, so setting them announces nothing.
struct RegionRules {
    bool clearOnMinimize = false;
    bool allowUndoRedo = true;
    bool allowEraser = true;
    bool allowClearAll = true;

    friend bool operator==(const RegionRules&, const RegionRules&) = default;
};

} // namespace inkvale
