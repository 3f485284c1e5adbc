#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace inkvale {

// Tabs of the settings window the overlay opens or asks about.
inline constexpr int generalSettingsTab = 0;
inline constexpr int whiteboardSettingsTab = 4;

// What the overlay itself knows about its pop-ups, panels and pointer, beside the drawing and
// the settings. Shared by the controller's parts (click-through, hotkey scope, screenshots);
// each part changes only the fields its own events are about.
struct OverlayUiState {
    bool isPointerOverUi = false; // over the toolbar or the settings window
    int openPopupCount = 0;       // open pop-up menus of the toolbar and the settings window
    bool isCapturingScreenshot = false;
    bool isSelectingRegion = false;
    bool isRegionDragActive = false;
    bool isSettingsOpen = false;
    int settingsInitialTab = 0;
    std::optional<QPointF> settingsWindowPosition;
    std::optional<QSizeF> toolbarSize;
    bool isSnackBarVisible = false;
    int snackBarGeneration = 0;
    std::optional<QString> previewImagePath;
    bool isAppVisible = true; // not hidden through the tray
    bool isWindowFocused = true;
    bool isHoldToInteractActive = false;
    bool isRecordingShortcut = false; // a row of the Shortcuts tab is recording
};

} // namespace inkvale
