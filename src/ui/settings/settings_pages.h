#pragma once

#include "ui/settings/settings_panel.h"

class QPixmap;
class QWidget;

namespace inkvale {

// The content of each tab, built from the current settings. The panel wraps every one but Tools
// and Shortcuts in a vertical scroll view.
QWidget* makeGeneralTab(SettingsPageContext& context);
QWidget* makeAppearanceTab(SettingsPageContext& context);
QWidget* makeScreenshotTab(SettingsPageContext& context);
QWidget* makeColorsTab(SettingsPageContext& context);
QWidget* makeWhiteboardTab(SettingsPageContext& context);
QWidget* makeBlurTab(SettingsPageContext& context);
QWidget* makeToolsTab(SettingsPageContext& context);
QWidget* makeAboutTab(SettingsPageContext& context);
QWidget* makeHelpTab(SettingsPageContext& context);

// The product's mark as the About tab shows it: 48 x 48, turned half a turn, its ring in the accent.
QPixmap aboutLogoPixmap(const SettingsLook& look, qreal devicePixelRatio);

// A tab's column: heading and cards stacked with the tab's margins.
QWidget* tabColumn(QWidget* parent = nullptr);

} // namespace inkvale
