/*
 * Keeps one child widget per blur region in step with the document, and turns the widgets'
 * callbacks into document changes. The document holds the truth: a drag or a press changes it
 * first, and the widgets follow at the next update(). That pass also records the drawing order,
 * which raiseWidgets() and render() then walk, so both rely on update() having run.
 */
#include "ui/privacy_regions_layer.h"

#include "models/multi_workspace_state.h"
#include "ui/blur_region_delete_button.h"
#include "ui/interactive_blur_widget.h"

#include <QPainter>
#include <QWidget>

#include <utility>

namespace inkvale {

// As a child of the canvas the layer is deleted with it; the drawing is only referenced and must
// outlive the layer.
PrivacyRegionsLayer::PrivacyRegionsLayer(MultiWorkspaceState& drawing, QWidget* canvas)
    : QObject(canvas), m_drawing(drawing), m_canvas(canvas) {}

PrivacyRegionsLayer::~PrivacyRegionsLayer() = default;

QRegion PrivacyRegionsLayer::update(QSizeF overlaySize, bool& restackNeeded) {
    restackNeeded = false;
    QRegion changed;
    const DrawingTool tool = m_drawing.pen().currentTool();
    const bool visible = m_drawing.chrome().areDrawingsVisible();
    const bool interactive = tool == DrawingTool::blur || tool == DrawingTool::cursor;
    const std::optional<QString> selected = m_drawing.document().selectedBlurRegionId();

    const QImage& still = m_drawing.stills().frozenBackground();
    // The cache key tells images apart without comparing pixels. A null image has key 0, as
    // m_stillKey has at the start, so having no still at first does not count as a change.
    const bool stillChanged = still.cacheKey() != m_stillKey;
    m_stillKey = still.cacheKey();
    m_mask.setStill(still, overlaySize);

    QList<QString> order;
    QHash<QString, InteractiveBlurWidget*> kept;
    InteractiveBlurWidget* selectedWidget = nullptr;
    if (visible) {
        for (const BlurRegion& region : m_drawing.document().blurRegions()) {
            // Of regions sharing an id the first wins; a second widget would replace the first in
            // the hash and leave it on the canvas untracked.
            if (kept.contains(region.id))
                continue;
            // Taking the widget out leaves in m_widgets just those whose region is gone, or all of
            // them when drawings are hidden.
            InteractiveBlurWidget* widget = m_widgets.take(region.id);
            if (widget) {
                if (widget->region() != region) {
                    // Both the old and the new place count as changed: a region moved from x 0 to
                    // x 50 uncovers one strip and covers another.
                    changed += widget->geometry();
                    widget->setRegion(region);
                    changed += widget->geometry();
                } else if (stillChanged) {
                    widget->update();
                    changed += widget->geometry();
                }
            } else {
                widget = new InteractiveBlurWidget(region, m_mask, m_canvas);
                wire(widget, region.id);
                widget->show();
                changed += widget->geometry();
                restackNeeded = true;
            }
            widget->setSelected(selected == region.id);
            widget->setInteractive(interactive);
            if (selected == region.id)
                selectedWidget = widget;
            kept.insert(region.id, widget);
            order.append(region.id);
        }
    }
    // The layer takes its new widgets before hiding the old ones: hiding one under the pointer
    // reports an Enter beneath it, which can rebuild the canvas and come back here. A widget may
    // be the one whose callback led here, so it goes only once its call is done.
    const QHash<QString, InteractiveBlurWidget*> goneWidgets = std::exchange(m_widgets, std::move(kept));
    for (InteractiveBlurWidget* gone : goneWidgets) {
        changed += gone->geometry();
        gone->hide();
        gone->deleteLater();
        restackNeeded = true;
    }
    if (order != m_order) {
        m_order = std::move(order);
        restackNeeded = true;
    }

    // A selected id without a widget, because drawings are hidden or its region is gone, shows no
    // button. A selectedWidget also implies that `selected` holds a value, which the dereference
    // below needs.
    const bool buttonShown = selectedWidget && interactive;
    if (buttonShown) {
        if (!m_deleteButton) {
            m_deleteButton = new BlurRegionDeleteButton(m_canvas);
            m_deleteButton->show();
        }
        m_deleteButton->onPressed = [this, id = *selected] { deleteRegion(id); };
        m_deleteButton->placeOver(selectedWidget->region().rect.normalized().toRectF());
        // Also true for a button just made, since m_deleteButtonFor is empty while there is none.
        if (m_deleteButtonFor != selected)
            restackNeeded = true;
        m_deleteButtonFor = selected;
    } else if (m_deleteButton) {
        // Its own press may be what led here; forgotten before the hide, which can come back here.
        BlurRegionDeleteButton* const gone = std::exchange(m_deleteButton, nullptr);
        m_deleteButtonFor.reset();
        gone->hide();
        gone->deleteLater();
    }
    return changed;
}

void PrivacyRegionsLayer::raiseWidgets() {
    for (const QString& id : std::as_const(m_order)) {
        // Each raise puts a widget on top of its siblings, so the last one ends highest. With
        // regions A and B and A selected, the stack becomes A, button, B. The lookup is not
        // checked for null: ids in m_order need an entry in m_widgets.
        m_widgets.value(id)->raise();
        if (m_deleteButton && m_deleteButtonFor == id)
            m_deleteButton->raise();
    }
}

void PrivacyRegionsLayer::render(QPainter& painter, const QRect& area) {
    for (const QString& id : std::as_const(m_order)) {
        const InteractiveBlurWidget* widget = m_widgets.value(id);
        if (!widget->geometry().intersects(area))
            continue;
        m_mask.paint(painter, widget->region().rect.normalized().toRectF(), widget->region().effect);
    }
}

void PrivacyRegionsLayer::wire(InteractiveBlurWidget* widget, const QString& id) {
    widget->onSelect = [this, id] { m_drawing.document().setSelectedBlurRegion(id); };
    widget->onRectChanged = [this, id](const EdgeRect& rect) {
        m_drawing.document().updateBlurRegionLive(id, rect);
    };
    // One snapshot serves all widgets. If the region no longer exists it stays empty, and the end
    // of the edit commits nothing.
    widget->onEditStart = [this, id] { m_blurRegionBeforeEdit = findRegion(id); };
    widget->onEditEnd = [this, id] {
        if (m_blurRegionBeforeEdit) {
            // The snapshot is emptied before the commit, so a second end without a new start adds
            // no further history entry.
            const BlurRegion before = *std::exchange(m_blurRegionBeforeEdit, std::nullopt);
            m_drawing.document().commitBlurRegionUpdate(id, before);
        }
    };
}

std::optional<BlurRegion> PrivacyRegionsLayer::findRegion(const QString& id) const {
    for (const BlurRegion& region : m_drawing.document().blurRegions())
        if (region.id == id)
            return region;
    return std::nullopt;
}

void PrivacyRegionsLayer::deleteRegion(const QString& id) {
    // Until the selection is cleared it may name the removed region; an update() in between finds
    // no widget for it and drops the button.
    m_drawing.document().removeBlurRegion(id);
    m_drawing.document().clearSelectedBlurRegion();
}

} // namespace inkvale
