#pragma once

#include "models/blur_region.h"
#include "render/privacy_mask.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRegion>
#include <QSizeF>

#include <optional>

class QPainter;
class QWidget;

namespace inkvale {

class BlurRegionDeleteButton;
class InteractiveBlurWidget;
class MultiWorkspaceState;

// The privacy regions on the canvas: one InteractiveBlurWidget per region, kept by id and
// updated in place, and the delete button over the selected one. Edits go to the drawing's
// document, a drag as live updates and one history entry at its end. All regions share one
// mask painter, so the still is blurred once whatever the number of regions.
class PrivacyRegionsLayer : public QObject {
public:
    PrivacyRegionsLayer(MultiWorkspaceState& drawing, QWidget* canvas);
    ~PrivacyRegionsLayer() override;

    // Brings the widgets in line with the drawing. Answers the area of the canvas whose look
    // changed; `restackNeeded` tells whether widgets came or went or changed order.
    QRegion update(QSizeF overlaySize, bool& restackNeeded);
    // Raises the widgets in drawing order (later regions on top, each delete button just above
    // its region), above whatever the canvas raised before.
    void raiseWidgets();

    // Paints the regions as the widgets show them (without selection), for panels that show
    // what lies beneath them.
    void render(QPainter& painter, const QRect& area);

    PrivacyMaskPainter& mask() { return m_mask; }
    InteractiveBlurWidget* regionWidget(const QString& id) const { return m_widgets.value(id); }
    BlurRegionDeleteButton* deleteButton() const { return m_deleteButton; }

private:
    void wire(InteractiveBlurWidget* widget, const QString& id);
    std::optional<BlurRegion> findRegion(const QString& id) const;
    void deleteRegion(const QString& id);

    MultiWorkspaceState& m_drawing;
    QWidget* m_canvas;
    PrivacyMaskPainter m_mask;
    QHash<QString, InteractiveBlurWidget*> m_widgets;
    QList<QString> m_order;
    BlurRegionDeleteButton* m_deleteButton = nullptr;
    std::optional<QString> m_deleteButtonFor;
    std::optional<BlurRegion> m_blurRegionBeforeEdit;
    qint64 m_stillKey = 0;
};

} // namespace inkvale
