#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace inkvale {

class WindowControl;

// The one top-level window: frameless, transparent, above everything, stretched over the union
// of all displays. It reports the desktop's requests (close, focus, restore) instead of acting
// on them; the overlay decides.
class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWindow(QWidget* parent = nullptr);

    // Places, shows and focuses the window and lets the pointer through; a moment later it
    // announces setupFinished, so the screen can decide again. Not awaited by start-up: the
    // rest of start-up runs meanwhile.
    QCoro::Task<> runSetup(QRect bounds, WindowControl& control);
    // The screen filling the window; the window takes ownership. A screen replaced (or
    // removed with nullptr) is deleted in a later turn of the event loop.
    void setScreen(QWidget* screen);
    QWidget* screen() const { return m_screen; }

signals:
    void closeRequested();
    void focused();
    void blurred();
    void restored();
    // The first frame of the window has reached the display.
    void firstFramePainted();
    // The window's set-up has ended with the pointer let through; from now on the overlay's
    // own rule decides.
    void setupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_screen;
    bool m_firstFrameReported = false;
};

} // namespace inkvale
