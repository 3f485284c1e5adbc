#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

namespace inkvale {

// Tells when a compositing manager comes or goes while the program runs: the owner of the
// screen's _NET_WM_CM_Sn selection, watched through XFixes. Without one the overlay cannot be
// transparent, and a compositor can go away mid-talk (a crash, kwin suspending compositing for a
// game or a video).
class X11CompositorWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11CompositorWatch(std::function<void(bool running)> onChange, QObject* parent = nullptr);
    ~X11CompositorWatch() override;

    // Tells onChange what holds now, then of every change. False when the server has no XFixes:
    // nothing is watched then.
    bool start();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void(bool)> m_onChange;
    quint8 m_firstEvent = 0;
    quint32 m_selection = 0;
    bool m_running = false;
    bool m_started = false;
};

} // namespace inkvale
