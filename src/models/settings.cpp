/*
 * Supplies the default tool and shortcut tables, the stored names of the enum settings and the
 * JSON form of single table entries. The loaders in setting_keys.cpp match stored entries against
 * these tables by tool name and by action, so those texts are part of the storage format: changing
 * one makes entries saved under the old text go unrecognised. Display labels are free to change,
 * as they are written but not read back.
 */
#include "models/settings.h"

namespace inkvale {

namespace {

// The position in the array is the enumerator's value, so the names must stand in the order of the
// enum, counted from zero. "system" is at index 2 and gives the enumerator 2; a name not found
// gives enumerator 0. The comparison is case-sensitive.
template <typename Enum, std::size_t N>
Enum fromName(const std::array<QLatin1StringView, N>& names, QStringView name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i])
            return static_cast<Enum>(i);
    }
    return static_cast<Enum>(0);
}

constexpr std::array appThemeModeNames{QLatin1StringView("light"), QLatin1StringView("dark"),
                                       QLatin1StringView("system")};
constexpr std::array screenshotOutputModeNames{QLatin1StringView("clipboard"), QLatin1StringView("folder")};

} // namespace

// The value is used directly as an index, so each enumerator needs its entry in the array; one
// added to the enum must be added there at the same position.
QString appThemeModeName(AppThemeMode mode) {
    return appThemeModeNames[static_cast<int>(mode)];
}
AppThemeMode appThemeModeFromName(QStringView name) {
    return fromName<AppThemeMode>(appThemeModeNames, name);
}
QString screenshotOutputModeName(ScreenshotOutputMode mode) {
    return screenshotOutputModeNames[static_cast<int>(mode)];
}
ScreenshotOutputMode screenshotOutputModeFromName(QStringView name) {
    return fromName<ScreenshotOutputMode>(screenshotOutputModeNames, name);
}

// The tool is stored by name, not by number, so reordering the enum does not change the meaning of
// saved lists.
void ToolConfig::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"tool", drawingToolName(tool));
    out.field(u"name", name);
    out.field(u"enabled", enabled);
    out.endObject();
}

void ShortcutConfig::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"action", action);
    out.field(u"displayName", displayName);
    out.field(u"keyCombo", keyCombo);
    out.endObject();
}

// The order here is the default order of the tools. Each entry gives only the tool and its label
// and leaves enabled to the default of ToolConfig. Since loadToolOrder only rearranges the list it
// is given, a tool left out here cannot be brought in by a stored order.
QList<ToolConfig> defaultToolTable() {
    using T = DrawingTool;
    return {
        {T::cursor, QStringLiteral("Cursor")},
        {T::freehand, QStringLiteral("Freehand")},
        {T::highlighter, QStringLiteral("Highlighter")},
        {T::text, QStringLiteral("Text")},
        {T::line, QStringLiteral("Line")},
        {T::rectangle, QStringLiteral("Rectangle")},
        {T::blur, QStringLiteral("Blur")},
        {T::circle, QStringLiteral("Circle")},
        {T::ellipse, QStringLiteral("Ellipse")},
        {T::arrow, QStringLiteral("Arrow")},
        {T::eraser, QStringLiteral("Eraser")},
        {T::strokeWidth, QStringLiteral("Stroke Width")},
        {T::whiteboard, QStringLiteral("Whiteboard")},
        {T::laserPointer, QStringLiteral("Laser Pointer")},
        {T::magnifier, QStringLiteral("Magnifier")},
        {T::undo, QStringLiteral("Undo")},
        {T::redo, QStringLiteral("Redo")},
        {T::clear, QStringLiteral("Clear All")},
        {T::screenshotFull, QStringLiteral("Full Screen")},
        {T::screenshotRegion, QStringLiteral("Select Region")},
        {T::quickColors, QStringLiteral("Quick Colors")},
        {T::colorPicker, QStringLiteral("Color Picker")},
    };
}

// Each action must be unique: loadShortcuts writes a stored combination into every entry whose
// action matches.
QList<ShortcutConfig> defaultShortcutTable() {
    const auto entry = [](const char* action, const char* displayName, const char* keyCombo = "") {
        return ShortcutConfig{QString::fromLatin1(action), QString::fromLatin1(displayName),
                              QString::fromLatin1(keyCombo)};
    };
    return {
        entry("toggle_toolbar", "Collapse Toolbar"),
        // Held, never grabbed as a global hotkey: while its keys are down, clicks pass through.
        entry("hold_to_interact", "Hold to interact", "Ctrl+Alt"),
        entry("tool_cursor", "Cursor"),
        entry("tool_freehand", "Freehand"),
        entry("tool_highlighter", "Highlighter"),
        entry("tool_text", "Text"),
        entry("tool_line", "Line"),
        entry("tool_rectangle", "Rectangle"),
        entry("tool_circle", "Circle"),
        entry("tool_ellipse", "Ellipse"),
        entry("tool_arrow", "Arrow"),
        entry("tool_eraser", "Eraser"),
        entry("toggle_whiteboard", "Whiteboard"),
        entry("tool_laser", "Laser Pointer"),
        entry("tool_blur", "Blur"),
        // The M key alone: combinations are read without regard to case.
        entry("tool_magnifier", "Magnifier", "m"),
        entry("undo", "Undo", "Ctrl+Z"),
        entry("redo", "Redo", "Ctrl+Shift+Z"),
        entry("clear", "Clear All"),
        entry("toggle_browser_mode", "Toggle Browser Mode"),
        entry("screenshot_full", "Full Screenshot"),
        entry("screenshot_region", "Region Screenshot"),
        entry("stroke_decrease", "Decrease Stroke Width"),
        entry("stroke_increase", "Increase Stroke Width"),
        entry("color_1", "Quick Color 1"),
        entry("color_2", "Quick Color 2"),
        entry("color_3", "Quick Color 3"),
        entry("color_4", "Quick Color 4"),
        // The one shortcut held whenever the program runs, so a presenter can pick up the pen
        // while the slides have the focus. Three modifiers and a letter: no desktop, browser or
        // presentation program we know of uses it (see the README).
        entry("toggle_drawing", "Toggle Drawing", "Ctrl+Alt+Shift+D"),
    };
}

// All choices have the alpha byte 0xFF, so they are opaque.
const QList<QRgb>& accentColorChoices() {
    static const QList<QRgb> choices{0xFFA3F635, 0xFFC084FC, 0xFF22D3EE, 0xFFFACC15,
                                     0xFFFB7185, 0xFFFB923C, 0xFF6B7280};
    return choices;
}

// RegionRules is filled by position with four bools, so the order must follow its fields: clear on
// minimize, undo and redo, eraser, clear all. Swapping two would still compile.
DrawingDefaults Settings::drawingDefaults() const {
    return {defaultColor, toolbarPosition, privacyEffect,
            RegionRules{blurClearOnMinimize, blurAllowUndoRedo, blurAllowEraser, blurAllowClearAll}};
}

} // namespace inkvale
