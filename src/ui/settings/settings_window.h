#pragma once

#include "ui/settings/settings_desktop.h"
#include "ui/settings/settings_look.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace inkvale {

class MultiWorkspaceState;
class SettingsPanel;
class SettingsState;
class SettingsWindowShadow;

// What the overlay gives the settings window, and what the window reports back.
struct SettingsWindowInputs {
    int initialTab = 0;
    std::function<void()> onClose;
    std::function<void()> onHoverEnter;
    std::function<void()> onHoverExit;
    std::function<void()> onPopupOpened;
    std::function<void()> onPopupClosed;
    // The window's top-left corner in the overlay, whenever it is placed or moved.
    std::function<void(QPointF)> onPositionChanged;
};

// The settings dialog: not a window of the desktop but a 720 x 580 panel floating over the
// overlay, with a title bar (gear, "Settings", close button), the tab list and content, and a
// drag strip along the bottom. It stays invisible until it knows where it belongs, then fades in
// centred on the primary display; it can be dragged by its title bar or its bottom strip, partly
// off the overlay but never out of reach, and centres itself again when the toolbar is located.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleBarHeight = 40;
    static constexpr int dragStripHeight = 12;
    static constexpr int fadeMs = 120;
    static constexpr qreal cornerRadius = 12;

    SettingsWindow(MultiWorkspaceState& workspace, SettingsState& settings, SettingsDesktop desktop,
                   SettingsWindowInputs inputs, const SettingsLook& look, QWidget* parent);
    ~SettingsWindow() override;

    // The overlay opened another tab while the window is open.
    void setInitialTab(int tab);
    void setLook(const SettingsLook& look);

    // Top-left corner in the parent's coordinates.
    QPointF position() const { return m_position; }
    bool isPlaced() const { return m_visible; }

    // --- for the owner and for tests ---
    SettingsPanel* panel() const { return m_panel; }
    QWidget* titleBar() const { return m_titleBar; }
    QWidget* dragStrip() const { return m_dragStrip; }
    QAbstractButton* closeButton() const { return m_closeButton; }
    // Runs the initial placement again (also what locating the toolbar does).
    void place();
    // After the displays changed: a window whose title bar lies on no display any more could be
    // neither moved nor closed, so it is placed again; one still reachable stays where it is.
    void keepOnDisplays();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class SettingsDragArea;
    void moveTo(QPointF position);
    void dragTo(QPointF position);
    void onWorkspaceChanged();
    void fadeIn();

    MultiWorkspaceState& m_workspace;
    SettingsDesktop m_desktop;
    SettingsWindowInputs m_inputs;
    SettingsLook m_look;
    QPointF m_position;
    bool m_placed = false;
    bool m_visible = false;
    bool m_wasLocating = false;
    QWidget* m_titleBar = nullptr;
    QWidget* m_dragStrip = nullptr;
    QAbstractButton* m_closeButton = nullptr;
    SettingsPanel* m_panel = nullptr;
    QPointer<SettingsWindowShadow> m_shadow;
    QVariantAnimation m_fade;
};

} // namespace inkvale
