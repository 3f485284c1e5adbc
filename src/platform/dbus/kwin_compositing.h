#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <functional>
#include <optional>

namespace inkvale {

// kwin_x11 can stop compositing (switched to "none", suspended for a fullscreen game or video)
// and still own the compositing selection, so the selection alone does not tell. Where KWin runs
// its compositor answers on the session bus: org.kde.KWin /Compositor, "active", and the
// compositingToggled signal. Elsewhere nothing is heard and the selection decides; when KWin
// leaves the bus (the user switched window managers), its last word no longer counts: onChange
// gets no value.
class KWinCompositing : public QObject {
    Q_OBJECT
public:
    explicit KWinCompositing(std::function<void(std::optional<bool> active)> onChange,
                             const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // Asks once without waiting; the answer, when there is one, comes through onChange.
    void start();

private slots:
    void onToggled(bool active);

private:
    void ask();

    QDBusConnection m_bus;
    std::function<void(std::optional<bool>)> m_onChange;
    QDBusServiceWatcher* m_owner = nullptr;
    // Bumped by each word from KWin: an answer to a question asked before it is stale.
    int m_generation = 0;
};

} // namespace inkvale
