#pragma once

#include "base/json_writer.h"
#include "models/drawing_defaults.h"
#include "models/drawing_tool.h"
#include "models/privacy_effect.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace inkvale {

// Both enumerations are stored by member name and only ever appended to.
enum class AppThemeMode { light, dark, system };
enum class ScreenshotOutputMode { clipboard, folder };

QString appThemeModeName(AppThemeMode mode);
// A name that is no member gives the first member, so an unknown stored mode is harmless.
AppThemeMode appThemeModeFromName(QStringView name);
QString screenshotOutputModeName(ScreenshotOutputMode mode);
ScreenshotOutputMode screenshotOutputModeFromName(QStringView name);

// One entry of the toolbar's tool list. The glyph belongs to the toolbar and is not kept here.
struct ToolConfig {
    DrawingTool tool;
    QString name;
    bool enabled = true;

    void writeJson(JsonWriter& out) const;
    friend bool operator==(const ToolConfig&, const ToolConfig&) = default;
};

// One configurable key combination; the action id is the vocabulary shared by hotkeys,
// tooltips, the tray and the shortcuts tab.
struct ShortcutConfig {
    QString action;
    QString displayName;
    QString keyCombo; // empty: none

    void writeJson(JsonWriter& out) const;
    friend bool operator==(const ShortcutConfig&, const ShortcutConfig&) = default;
};

// Fresh copies of the two built-in tables: every tool enabled, the default combinations.
QList<ToolConfig> defaultToolTable();
QList<ShortcutConfig> defaultShortcutTable();

// The accents the appearance tab offers, in order.
const QList<QRgb>& accentColorChoices();

// The board behind the drawings in whiteboard mode, until the user picks another.
inline constexpr QRgb defaultWhiteboardColor = 0xFFFAFAFA;

// Every user preference, with the value a fresh start has.
struct Settings {
    QList<ToolConfig> tools = defaultToolTable();
    QRgb defaultColor = 0xFFDC2626;
    QList<QRgb> quickColors{0xFF1F4ED8, 0xFF15803D, 0xFFF59E0B, 0xFF1F1F1F};
    QList<ShortcutConfig> shortcuts = defaultShortcutTable();
    AppThemeMode themeMode = AppThemeMode::light;
    bool isToolbarHorizontal = false;
    QRgb accentColor = 0xFF22D3EE;
    // On for a brand-new user; a store written by an older version without this key, and a
    // factory reset, leave it off.
    bool cursorIndicatorEnabled = true;
    bool rememberContentAfterExit = false;
    bool mouseWheelToolGroup = false;
    bool stylusButtonEraser = true;
    bool invertedStylusEraser = true;
    bool autoOpenScreenshotPreview = true;
    bool showScreenshotSnackbar = true;
    bool useSeparateStrokeWidths = true;
    bool clearAnnotationsOnMinimize = false;
    // Collapsing the toolbar (or the tray's "Hide Toolbar") leaves the drawing on screen, so a
    // presenter can show annotations without the toolbar on top.
    bool keepDrawingsOnCollapse = false;
    // Tool member name to width; the drawing state clamps the widths when it takes them over.
    QMap<QString, double> strokeWidthsByTool;
    PrivacyEffect privacyEffect;
    bool startOnLogin = false;
    bool sendCrashData = false;
    bool checkForUpdatesOnStartup = true;
    bool blurClearOnMinimize = false;
    bool blurAllowUndoRedo = true;
    bool blurAllowEraser = true;
    bool blurAllowClearAll = true;
    bool enableBrowserExtension = true;
    bool autoBrowserMode = true;
    bool showBrowserDrawTool = true;
    QPointF toolbarPosition{20.0, 20.0};
    // Exactly "all", or display indices as decimal text in the order they were picked.
    QStringList whiteboardMonitorIds{QStringLiteral("all")};
    QRgb whiteboardColor = defaultWhiteboardColor;
    // Never stored: -1 until the settings window first opens.
    int activeSettingsTab = -1;
    // Never stored: bumped to make the whiteboard ask for the displays again.
    int displayRefreshCounter = 0;
    ScreenshotOutputMode screenshotOutputMode = ScreenshotOutputMode::clipboard;
    std::optional<QString> screenshotPath; // none: the default folder

    DrawingDefaults drawingDefaults() const;

    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace inkvale
