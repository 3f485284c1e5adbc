/*
 * Gives a vertical scroll bar a slim rounded handle through a Qt style sheet, in translucent
 * shades chosen by the dark flag.
 */
#include "ui/thin_scroll_bar.h"

#include <QScrollBar>
#include <QString>

namespace inkvale {

void styleThinScrollBar(QScrollBar* bar, bool dark) {
    if (!bar)
        return;
    // Both shades go in with one arg() call: %1 colours the handle at rest and %2 under the
    // pointer, so dark gives white at 0.28, then 0.45. Calling again replaces the whole sheet.
    bar->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px 6px 0; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
            "QScrollBar::handle:vertical:hover { background: %2; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(dark ? QStringLiteral("rgba(255, 255, 255, 0.28)")
                      : QStringLiteral("rgba(158, 158, 158, 0.45)"),
                 dark ? QStringLiteral("rgba(255, 255, 255, 0.45)")
                      : QStringLiteral("rgba(120, 120, 120, 0.6)")));
}

} // namespace inkvale
