#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace inkvale {

// kwin_x11 can stop compositing (switched to "none", suspended for a fullscreen game or video)
// and still own the compositing selection, so the selection alone does not tell. Where KWin runs
// its compositor answers on the session bus: org.kde.KWin /Compositor, "active", and the
// compositingToggled signal. Elsewhere nothing is heard and the selection decides.
class KWinCompositing : public QObject {
    Q_OBJECT
public:
    explicit KWinCompositing(std::function<void(bool active)> onChange,
                             const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // Asks once without waiting; the answer, when there is one, comes through onChange.
    void start();

private slots:
    void onToggled(bool active);

private:
    QDBusConnection m_bus;
    std::function<void(bool)> m_onChange;
};

} // namespace inkvale
