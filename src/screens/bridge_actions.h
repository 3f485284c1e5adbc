#pragma once

#include "services/websocket_bridge_service.h"

#include <functional>

namespace inkvale {

class MultiWorkspaceState;

// What the browser extension's messages do to the drawing. Each action first asks whether the
// overlay is still there and does nothing once it is gone.
BridgeCallbacks makeBridgeActions(MultiWorkspaceState& workspace,
                                  std::function<void(int tab)> openSettingsTab,
                                  std::function<bool()> mounted);

} // namespace inkvale
