#pragma once

#include "models/display_query.h"
#include "models/edge_rect.h"
#include "platform/display_facility.h"

#include <QPointF>
#include <QSizeF>

namespace inkvale {

// Where the displays lie on the virtual desktop, in logical pixels. Keeps no answer: every call
// asks the facility again, so a display plugged in or moved shows up on the next call. Errors of
// the facility reach the caller.
class MultiMonitorService : public DisplayQuery {
public:
    explicit MultiMonitorService(const DisplayFacility& facility) : m_facility(facility) {}

    QList<Display> getAllDisplays() const;
    Display getPrimaryDisplay() const;
    // One rectangle per display, in the facility's order: the full display at its position
    // (a display that reports no position counts as at the origin).
    QList<EdgeRect> getAllDisplayBounds() const override;
    // The smallest rectangle holding every display.
    EdgeRect getTotalBounds() const;
    QSizeF getTotalSize() const;
    QPointF getTotalOffset() const override;
    void onDisplaysChanged(std::function<void()> handler) const {
        m_facility.onDisplaysChanged(std::move(handler));
    }

private:
    EdgeRect getVisibleBounds() const;

    const DisplayFacility& m_facility;
};

} // namespace inkvale
