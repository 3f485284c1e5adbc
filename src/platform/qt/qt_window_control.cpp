/*
 * Drives a widget owned elsewhere through plain Qt calls. The wish for pointer pass-through is
 * kept here and put on the native window again when the event filter sees a new handle or a show.
 * The widget sits behind a guarded pointer, so once it is destroyed the calls do nothing or return
 * empty values.
 */
#include "platform/qt/qt_window_control.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace inkvale {

QtWindowControl::QtWindowControl(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
    // m_ignore starts out true, so the window lets the pointer through from its first show unless
    // told otherwise before.
    if (m_window)
        m_window->installEventFilter(this);
}

void QtWindowControl::setIgnoreMouseEvents(bool ignore) {
    m_ignore = ignore;
    applyIgnoreMouseEvents();
}

void QtWindowControl::applyIgnoreMouseEvents() {
    if (!m_window || !m_window->windowHandle())
        return; // applied once the native window exists
    m_window->windowHandle()->setFlag(Qt::WindowTransparentForInput, m_ignore);
}

bool QtWindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        applyIgnoreMouseEvents();
    // False passes the event on to the widget: the filter only listens.
    return false;
}

QPoint QtWindowControl::cursorPosition() const {
    return QCursor::pos();
}

QPoint QtWindowControl::windowPosition() const {
    return m_window ? m_window->geometry().topLeft() : QPoint();
}

QSize QtWindowControl::windowSize() const {
    return m_window ? m_window->size() : QSize();
}

QMargins QtWindowControl::reservedInsets() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect all = screen->virtualGeometry();
    const QRect free = screen->availableVirtualGeometry();
    // A free area that is empty or reaches outside the desktop would give meaningless or negative
    // margins, so none are reported.
    if (!all.contains(free) || free.isEmpty())
        return {};
    // Left, top, right, bottom. On a 1920x1080 desktop with a 30 pixel panel on top, free spans y
    // 30 to 1079, which gives 0, 30, 0, 0.
    return {free.left() - all.left(), free.top() - all.top(), all.right() - free.right(),
            all.bottom() - free.bottom()};
}

void QtWindowControl::show() {
    if (m_window)
        m_window->show();
}

void QtWindowControl::hide() {
    if (m_window)
        m_window->hide();
}

void QtWindowControl::focus() {
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

bool QtWindowControl::isActive() const {
    return m_window && m_window->isActiveWindow();
}

void QtWindowControl::setBounds(const QRect& bounds) {
    if (!m_window)
        return;
    // The overlay is never resizable: the fixed size moves with the bounds.
    m_window->setFixedSize(bounds.size());
    m_window->setGeometry(bounds);
}

void QtWindowControl::setAlwaysOnTop() {
    if (!m_window)
        return;
    // With the hint already set, a repeated call only raises the window and does not unmap it.
    if (!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Changing the flags unmaps the window; show it again if it was shown.
        const bool visible = m_window->isVisible();
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible)
            m_window->show();
    }
    m_window->raise();
}

} // namespace inkvale
