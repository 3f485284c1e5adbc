#include "screens/overlay_window.h"

#include "platform/window_control.h"

#include <QCloseEvent>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <chrono>

namespace inkvale {

OverlayWindow::OverlayWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Inkvale"));
    // A normal window as far as the taskbar goes (no Tool flag), without decorations, above
    // every other window.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

QCoro::Task<> OverlayWindow::runSetup(QRect bounds, WindowControl& control) {
    QPointer<OverlayWindow> self(this);
    // Pass-through before the first frame: the window must never eat a click at start.
    control.setIgnoreMouseEvents(true);
    setGeometry(bounds);
    setFixedSize(bounds.size()); // not resizable
    control.show();
    control.focus();
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self)
        co_return;
    control.setIgnoreMouseEvents(true);
    emit setupFinished();
}

void OverlayWindow::setScreen(QWidget* screen) {
    if (m_screen == screen)
        return;
    // Later, never at once: the call may come from deep inside the screen's own code.
    if (m_screen)
        m_screen->deleteLater();
    m_screen = screen;
    if (m_screen) {
        m_screen->setParent(this);
        m_screen->setGeometry(rect());
        m_screen->show();
    }
}

void OverlayWindow::closeEvent(QCloseEvent* event) {
    // Never closed by the desktop directly: the drawing may have to be saved first.
    event->ignore();
    emit closeRequested();
}

void OverlayWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            emit focused();
        else
            emit blurred();
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            emit restored();
    }
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_screen)
        m_screen->setGeometry(rect());
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    // Nothing of its own to draw: Qt clears a translucent window's backing store, so the
    // desktop shows through wherever the screen draws nothing.
    if (!m_firstFrameReported) {
        m_firstFrameReported = true;
        QTimer::singleShot(0, this, &OverlayWindow::firstFramePainted);
    }
}

} // namespace inkvale
