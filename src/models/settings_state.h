#pragma once

#include "models/settings.h"
#include "platform/color_scheme_source.h"

#include <QObject>

#include <functional>
#include <memory>

namespace inkvale {

class LoginRegistration;
class PreferencesStore;

struct SettingsEnvironment {
    // Hands out the preferences store; throws PlatformError when it cannot. Every call must
    // answer the same store object: two stores over one file would overwrite each other.
    std::function<std::shared_ptr<PreferencesStore>()> obtainStore;
    // The start-at-log-in entry, brought in line with the setting while loading; may be null.
    std::shared_ptr<LoginRegistration> loginRegistration;
};

// Every user preference, shared by the whole interface. Each change is stored at once (the
// store writes its file a moment later) and ends with changed(); readers re-read values() then.
class SettingsState : public QObject {
    Q_OBJECT
public:
    explicit SettingsState(SettingsEnvironment environment, QObject* parent = nullptr);
    ~SettingsState() override;

    const Settings& values() const { return m_values; }
    bool isDarkModeActive(Brightness platform) const;

    // Run once at start-up. Never fails towards the caller: problems are logged and the
    // values that could be read are used.
    void loadSettings();
    void saveSettings();
    void resetFactoryDefaults();

    void setDefaultColor(QRgb color);
    // Only for a slot the palette has; otherwise nothing happens at all.
    void setQuickPaletteColor(int index, QRgb color);
    void setThemeMode(AppThemeMode mode);
    void setToolbarHorizontal(bool on);
    void setAccentColor(QRgb color);
    void setCursorIndicatorEnabled(bool on);
    void setRememberContentAfterExit(bool on);
    void setMouseWheelToolGroup(bool on);
    void setStylusButtonEraser(bool on);
    void setInvertedStylusEraser(bool on);
    void setAutoOpenScreenshotPreview(bool on);
    void setShowScreenshotSnackbar(bool on);
    void setUseSeparateStrokeWidths(bool on);
    void setClearAnnotationsOnMinimize(bool on);
    void setKeepDrawingsOnCollapse(bool on);
    void setPrivacyEffect(const PrivacyEffect& effect);
    // The log-in entry itself follows at the next start.
    void setStartOnLogin(bool on);
    void setSendCrashData(bool on);
    void setCheckForUpdatesOnStartup(bool on);
    void setBlurClearOnMinimize(bool on);
    void setBlurAllowUndoRedo(bool on);
    void setBlurAllowEraser(bool on);
    void setBlurAllowClearAll(bool on);
    void setWhiteboardColor(QRgb color);
    void setScreenshotOutputMode(ScreenshotOutputMode mode);
    void setScreenshotPath(const std::optional<QString>& path);
    // These three accept only ids of the built-in tables; any other id changes nothing.
    void setToolEnabled(DrawingTool tool, bool enabled);
    // Moves the tool list's entry at `from` to position `to`; the toolbar shows tools in this
    // order. Positions outside the list change nothing.
    void moveTool(int from, int to);
    void setShortcut(const QString& action, const QString& keyCombo);
    void clearShortcut(const QString& action);
    // "all" selects every display; a display index toggles it, and the last one removed
    // falls back to "all".
    void toggleWhiteboardMonitorId(const QString& id);

    // Not stored.
    void setActiveSettingsTab(int index);
    void triggerDisplayRefresh();
    // Write only their own keys, and do not notify: they follow the drawing state, which
    // has already redrawn.
    void setToolbarPosition(QPointF position);
    void saveStrokeWidths(const QMap<QString, double>& widths);

signals:
    void changed();

private:
    template <typename T> void update(T Settings::*field, const T& value);
    std::shared_ptr<PreferencesStore> obtainStore() const;
    QString signatureOfStore() const;
    void syncLoginRegistration();

    SettingsEnvironment m_environment;
    Settings m_values;
    std::shared_ptr<PreferencesStore> m_store;
    QString m_lastSignature;
};

} // namespace inkvale
