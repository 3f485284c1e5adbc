#pragma once

#include <QObject>

namespace inkvale {

enum class Brightness { light, dark };

// The desktop's preferred colour scheme, followed while the program runs.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Brightness brightness() const = 0;

signals:
    // Emitted when the desktop switches between light and dark.
    void brightnessChanged(inkvale::Brightness brightness);
};

} // namespace inkvale
