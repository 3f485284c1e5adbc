/*
 * Turns the overlay's UI state into widgets stacked on one screen widget. sync() compares the
 * state with the layers that exist, creates or dismisses what differs, has place() position them
 * and then restores the stacking order. User actions travel the other way, through callbacks into
 * the controller's screenshots(). setController() has to come before the sync() that creates a
 * layer, because the callbacks keep the controller known at that moment.
 */
#include "screens/screenshot_layers.h"

#include "screens/overlay_controller.h"
#include "ui/notification_bar.h"
#include "ui/region_selection_overlay.h"

namespace inkvale {

namespace {
// The card's right edge 20 and its bottom edge 40 from the window's.
constexpr int previewRightGap = 20;
constexpr int previewBottomGap = 40;
} // namespace

ScreenshotLayers::ScreenshotLayers(QWidget* screen, PreviewTiming previewTiming)
    : QObject(screen), m_screen(screen), m_previewTiming(previewTiming),
      m_bars(new NotificationBars(screen)) {}

// Both members are QPointers, so a layer already destroyed elsewhere reads as null here and delete
// does nothing.
ScreenshotLayers::~ScreenshotLayers() {
    delete m_selection;
    delete m_preview;
}

void ScreenshotLayers::sync(const OverlayUiState& ui) {
    // The callbacks copy this guarded pointer instead of capturing this. It turns null when the
    // controller is destroyed, so a late callback does nothing.
    QPointer<OverlayController> c = m_controller;
    if (ui.isSelectingRegion && !m_selection) {
        // Every flow starts with nothing selected: a fresh layer each time.
        m_selection =
            new RegionSelectionOverlay(RegionSelectionOverlay::Inputs{
                                           .onCancel =
                                               [c] {
                                                   if (c && c->isMounted())
                                                       c->screenshots().finishRegionCapture(std::nullopt);
                                               },
                                           .onRegionSelected =
                                               [c](EdgeRect rect) {
                                                   if (c && c->isMounted())
                                                       c->screenshots().finishRegionCapture(rect);
                                               },
                                           .onSelectingChanged =
                                               [c](bool on) {
                                                   if (c && c->isMounted())
                                                       c->screenshots().setRegionDragActive(on);
                                               },
                                       },
                                       m_screen);
        m_selection->setGeometry(m_screen->rect());
        m_selection->show();
    } else if (!ui.isSelectingRegion && m_selection) {
        // Let go first: hiding a layer under the pointer reports an Enter to whatever lies beneath
        // (the settings window), which rebuilds the screen and comes back here before hide() returns.
        dismiss(m_selection);
    }

    const bool previewWanted = ui.previewImagePath.has_value();
    // The order of the tests matters: the optional is dereferenced only once previewWanted is
    // known to be true.
    if (m_preview && (!previewWanted || m_preview->imagePath() != *ui.previewImagePath))
        dismiss(m_preview);
    // Not an else branch: when the path changes from a.png to b.png, the old card has just been
    // dismissed, m_preview is null again, and the new card is built in the same pass.
    if (previewWanted && !m_preview) {
        m_preview = new ScreenshotPreviewPopup(ScreenshotPreviewPopup::Inputs{
                                                   .imagePath = *ui.previewImagePath,
                                                   .onDismiss =
                                                       [c] {
                                                           if (c && c->isMounted())
                                                               c->screenshots().dismissScreenshotPreview();
                                                       },
                                                   .openInViewer =
                                                       [c](const QString& path) {
                                                           if (c && c->isMounted())
                                                               c->screenshots().openInViewer(path);
                                                       },
                                               },
                                               m_screen, m_previewTiming);
        m_preview->show();
    }
    place();
    // Above the toolbar: the selection takes every press, the card and bars sit on top.
    if (m_selection)
        m_selection->raise();
    if (m_preview)
        m_preview->raise();
    // Each raise() lifts a widget above its siblings, so the last call wins and the current bar
    // ends up topmost.
    if (auto* bar = m_bars->currentBar())
        bar->raise();
}

void ScreenshotLayers::place() {
    if (m_selection)
        m_selection->setGeometry(m_screen->rect());
    if (m_preview) {
        // cardRect() is the card's place inside the popup widget, which may be larger than the
        // card. Subtracting its top left corner aligns the card itself, not the widget, with the
        // gaps. On a 1920x1080 screen, a 300x200 card at (10, 10) in its widget belongs at (1600,
        // 840), so the widget moves to (1590, 830).
        const QRect card = m_preview->cardRect();
        const QPoint cardAt(m_screen->width() - previewRightGap - card.width(),
                            m_screen->height() - previewBottomGap - card.height());
        m_preview->move(cardAt - card.topLeft());
    }
    m_bars->place();
}

} // namespace inkvale
