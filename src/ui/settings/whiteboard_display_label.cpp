/*
 * Turns a zero-based index into a label, so 0 gives "Display 1", testing that a name exists before
 * reading it.
 */
#include "ui/settings/whiteboard_display_label.h"

namespace inkvale {

QString whiteboardDisplayLabel(int index, const Display& display) {
    QString label = QStringLiteral("Display %1").arg(index + 1);
    if (display.name && !display.name->isEmpty() && !display.name->startsWith(QStringLiteral("\\\\.\\")))
        label += QStringLiteral(" (") + *display.name + QStringLiteral(")");
    return label;
}

} // namespace inkvale
