#pragma once

#include "services/hotkey_service.h"

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;

using HotkeyActions = HotkeyActionTable;

struct HotkeyActionTargets {
    MultiWorkspaceState& workspace;
    SettingsState& settings;
    std::function<void()> takeScreenshot;
    std::function<void()> takeRegionScreenshot;
    std::function<void()> toggleWhiteboard;
};

// What each shortcut action id does. The hotkey service registers a key combination for every
// configured shortcut whose id is in this table.
HotkeyActions buildHotkeyActions(const HotkeyActionTargets& targets);

// The width a "thinner"/"thicker" step gives: two pixels per step, kept between 2 and 20.
double steppedStrokeWidth(double current, int direction);

} // namespace inkvale
