#pragma once

#include <QGraphicsOpacityEffect>
#include <QSize>
#include <QSizeF>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QWidget;

namespace inkvale {

// Grows and shrinks the toolbar's frame towards the size its content asks for, fades the tools
// area out as the toolbar collapses and in as it expands, and tells the owner the size the frame
// takes, counting the area it is still growing into.
class ToolbarSizeAnimation {
public:
    ToolbarSizeAnimation(QWidget* frame, QWidget* tools, int resizeMs, int fadeMs,
                         std::function<void(QSizeF)> onSizeChanged);

    // Fades the tools area to the collapsed or expanded look, or just shows or hides it while
    // the frame is not on screen yet.
    void showCollapsed(bool collapsed);
    // Heads for `target`, in an animation if asked for and the frame is on screen and was sized.
    void applyTargetSize(QSize target, bool animate);
    // Reports the size after the layout has settled, once however often asked for in one turn.
    void scheduleSizeReport();

    std::optional<QSizeF> lastReportedSize() const { return m_lastReportedSize; }

private:
    void reportSize();

    QWidget* m_frame;
    QWidget* m_tools;
    std::function<void(QSizeF)> m_onSizeChanged;
    QGraphicsOpacityEffect* m_fadeEffect = nullptr;
    QVariantAnimation m_fade;
    QVariantAnimation m_resize;
    bool m_collapsed = false;
    std::optional<QSizeF> m_lastReportedSize;
    bool m_sizeReportPending = false;
    bool m_sized = false;
};

} // namespace inkvale
