#pragma once

#include "platform/display_facility.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace inkvale {

class ShortcutRefusals;

// What the settings window asks of the desktop. The overlay screen wires these to the display
// service, the folder chooser and the browser; tests hand in their own.
struct SettingsDesktop {
    // Each may throw when the desktop cannot be asked.
    std::function<Display()> primaryDisplay;
    std::function<QPointF()> totalOffset;
    std::function<QList<Display>()> allDisplays;
    // Asks the user for a folder, starting at `start`; none when cancelled. May throw.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString start)> chooseFolder;
    // Hands a web address to the user's browser.
    std::function<void(const QUrl&)> openUrl;
    // The combinations the desktop refused to register, shown on the Shortcuts tab; may be null.
    const ShortcutRefusals* shortcutRefusals = nullptr;
    // One line on what this desktop's shortcuts cannot do; empty when they work everywhere.
    QString shortcutsLimitation;
    // A row of the Shortcuts tab started (true) or stopped recording; may be empty.
    std::function<void(bool recording)> onShortcutRecordingChanged;
};

// The real folder chooser: the desktop's own dialog where it offers one, awaited rather than run
// in a nested event loop, and kept above the overlay as a child of its window.
QCoro::Task<std::optional<QString>> chooseFolderWithDialog(QWidget* parent, QString start);

// Opens a web address with the user's default browser; nothing goes through a shell. A failure
// is logged as "Failed to launch URL: " with the reason and shown to nobody.
void launchUrl(const QUrl& url);

} // namespace inkvale
