#pragma once

#include "platform/window_control.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace inkvale {

// The overlay window through Qt alone. Pointer pass-through uses Qt's transparent-for-input
// flag, which desktops other than X11 (Wayland compositors) honour through the input region.
class QtWindowControl : public QObject, public WindowControl {
    Q_OBJECT
public:
    explicit QtWindowControl(QWidget* window, QObject* parent = nullptr);

    void setIgnoreMouseEvents(bool ignore) override;
    bool ignoresMouseEvents() const override { return m_ignore; }
    QPoint cursorPosition() const override;
    void setCursorWatched(bool) override {} // Qt asks for the pointer afresh on every look
    QPoint windowPosition() const override;
    QSize windowSize() const override;
    QMargins reservedInsets() const override;
    void show() override;
    void hide() override;
    void focus() override;
    bool isActive() const override;
    void setBounds(const QRect& bounds) override;
    void setAlwaysOnTop() override;

protected:
    // Called whenever the wish changed or the window got a new native handle.
    virtual void applyIgnoreMouseEvents();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* window() const { return m_window; }
    bool m_ignore = true;

private:
    QPointer<QWidget> m_window;
};

} // namespace inkvale
