#pragma once

#include <QString>
#include <QStringList>

namespace inkvale {

// The settings window's tabs; the index is the position in the tab list and what the toolbar,
// the tray and the bridge ask for.
enum class SettingsTab {
    general = 0,
    appearance = 1,
    screenshot = 2,
    colors = 3,
    whiteboard = 4,
    blur = 5,
    tools = 6,
    shortcuts = 7,
    about = 8,
    help = 9,
};

inline constexpr int settingsTabCount = 10;

inline const QStringList& settingsTabLabels() {
    static const QStringList labels{
        QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("Screenshot"),
        QStringLiteral("Colors"),  QStringLiteral("Whiteboard"), QStringLiteral("Blur"),
        QStringLiteral("Tools"),   QStringLiteral("Shortcuts"),  QStringLiteral("About"),
        QStringLiteral("Help"),
    };
    return labels;
}

} // namespace inkvale
