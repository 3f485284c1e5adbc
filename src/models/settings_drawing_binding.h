#pragma once

#include "models/privacy_effect.h"
#include "models/region_rules.h"

#include <QObject>
#include <QPointF>
#include <QRgb>

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;
struct Settings;

// Settings reach the drawing one way: all of them once at start (applyAll), afterwards only
// the fields that changed. The one value that goes back is the drawing colour, which becomes
// the default colour; it is remembered before it is stored, so the settings' announcement that
// follows finds nothing new and the colour does not echo back into the drawing.
class SettingsDrawingBinding : public QObject {
    Q_OBJECT
public:
    SettingsDrawingBinding(MultiWorkspaceState& workspace, SettingsState& settings,
                           QObject* parent = nullptr);

    // Starts following changes both ways.
    void start();
    // Every setting the drawing takes over, as at start; also keeps the widths the user sets.
    void applyAll();
    void stop();

private:
    void onSettingsChanged();
    void onPenChanged();
    void remember(const Settings& values);

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    QList<QMetaObject::Connection> m_connections;

    // What was last taken over from the settings, to tell which fields a change touched.
    struct Applied {
        QRgb defaultColor = 0;
        QPointF toolbarPosition;
        PrivacyEffect privacyEffect;
        RegionRules regionRules;
        bool useSeparateStrokeWidths = true;
        bool clearAnnotationsOnMinimize = false;
        bool keepDrawingsOnCollapse = false;
    } m_applied;
    // The drawing colour last stored as the default colour.
    QRgb m_storedColor = 0;
};

} // namespace inkvale
