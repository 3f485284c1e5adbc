#pragma once

#include "screens/overlay_controller.h"
#include "screens/overlay_ui_state.h"
#include "ui/notification_bar.h"
#include "ui/region_selection_overlay.h"
#include "ui/screenshot_preview_popup.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace inkvale {

// The screenshot flows' layers on the overlay screen: the region selection while a region is
// chosen, the preview card while a picture is shown, and the notification bars. They follow
// the controller's state on every rebuild and report back to the controller's flows.
class ScreenshotLayers : public QObject {
    Q_OBJECT
public:
    ScreenshotLayers(QWidget* screen, PreviewTiming previewTiming = {});
    ~ScreenshotLayers() override;

    NotificationBars& bars() { return *m_bars; }
    // controller may be null until the screen has one.
    void setController(OverlayController* controller) { m_controller = controller; }
    void sync(const OverlayUiState& ui);
    void place();

    RegionSelectionOverlay* selection() const { return m_selection; }
    ScreenshotPreviewPopup* preview() const { return m_preview; }

private:
    // Forgets the layer, then hides it and deletes it once the event being handled is done.
    template <typename Layer> static void dismiss(QPointer<Layer>& layer) {
        if (const QPointer<Layer> gone = std::exchange(layer, nullptr)) {
            gone->hide();
            gone->deleteLater();
        }
    }

    QWidget* m_screen;
    PreviewTiming m_previewTiming;
    NotificationBars* m_bars;
    QPointer<OverlayController> m_controller;
    QPointer<RegionSelectionOverlay> m_selection;
    QPointer<ScreenshotPreviewPopup> m_preview;
};

} // namespace inkvale
