#pragma once

#include <QCoro/QCoroTask>
#include <QRect>
#include <QSizeF>

#include <functional>

class QPainter;

namespace inkvale {

// What the owner gives the toolbar; the toolbar never changes any of it.
struct FloatingToolbarInputs {
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onClear;
    std::function<void()> onScreenshot;
    std::function<void()> onRegionScreenshot;
    std::function<void()> onHoverEnter;
    std::function<void()> onHoverExit;
    std::function<void()> onMenuOpened;
    std::function<void()> onMenuClosed;
    std::function<void()> onToggleWhiteboard;
    std::function<void(QSizeF)> onSizeChanged;
    // A drag of the toolbar ended (its position is stored already).
    std::function<void()> onDragEnded;
    std::function<void(int)> onOpenSettings;
    // The settings menu's "Hide" and "Quit".
    std::function<void()> onHide;
    std::function<void()> onQuit;
    // Gives the overlay window the keyboard focus, resolving once it has it.
    std::function<QCoro::Task<>()> focusWindow;
    // Paints what lies beneath the toolbar in the window (the board and the drawing) for an area
    // of the parent's coordinates, without a paint event; the frame blurs it behind itself.
    std::function<void(QPainter&, const QRect&)> paintBackdrop;
};

} // namespace inkvale
