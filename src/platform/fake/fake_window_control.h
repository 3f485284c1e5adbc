#pragma once

#include "platform/window_control.h"

#include <QList>
#include <QRegion>

namespace inkvale {

// Records what the overlay asked of its window; the pointer and insets are set by the test.
class FakeWindowControl : public WindowControl {
public:
    void setIgnoreMouseEvents(bool ignore) override {
        ignoreCalls.append(ignore);
        m_ignore = ignore;
    }
    bool ignoresMouseEvents() const override { return m_ignore; }
    bool setInputPanels(const QRegion& region) override {
        panels = region;
        return inputPanelsSupported;
    }
    QPoint cursorPosition() const override {
        ++cursorQueries;
        return cursor;
    }
    void setCursorWatched(bool watched) override { cursorWatchCalls.append(watched); }
    QPoint windowPosition() const override { return position; }
    QSize windowSize() const override { return size; }
    QMargins reservedInsets() const override { return insets; }
    void show() override {
        visible = true;
        ++showCalls;
    }
    void hide() override {
        visible = false;
        ++hideCalls;
    }
    void focus() override { ++focusCalls; }
    void releaseFocus() override { ++releaseFocusCalls; }
    bool isActive() const override { return active; }
    void setBounds(const QRect& rect) override {
        bounds = rect;
        position = rect.topLeft();
        size = rect.size();
        ++setBoundsCalls;
    }
    void setAlwaysOnTop() override { ++alwaysOnTopCalls; }

    QList<bool> ignoreCalls;
    QRegion panels;
    bool inputPanelsSupported = false; // as the Qt-only window; X11's answers true
    QPoint cursor{-1000, -1000};
    QPoint position;
    QSize size{1920, 1080};
    QMargins insets;
    bool visible = true;
    int showCalls = 0;
    int hideCalls = 0;
    int focusCalls = 0;
    int releaseFocusCalls = 0;
    bool active = true; // what the desktop did with the focus
    // The last rectangle passed to setBounds(); null until then, although position and size
    // already describe a window.
    QRect bounds;
    int setBoundsCalls = 0;
    int alwaysOnTopCalls = 0;
    mutable int cursorQueries = 0;
    QList<bool> cursorWatchCalls;

private:
    // Starts true without an entry in ignoreCalls, which holds explicit calls only.
    bool m_ignore = true;
};

} // namespace inkvale
