#pragma once

#include <QWidget>

namespace inkvale {

// Placeholder: keeps the tray menu's labels in step with the toolbar.
class TrayMenuUpdater : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace inkvale
