/*
 * Builds a settings window on a host widget of fixed size and replaces the desktop it asks about
 * displays, folders and links. open() hands the window callbacks that write into plain members, so
 * a test acts on the window and then reads closes, reports or positions. Placement is queued, so
 * settle() has to run after open() before the window's position means anything.
 */
#pragma once

#include "platform/platform_error.h"
#include "support/state_fixture.h"
#include "ui/settings/settings_desktop.h"
#include "ui/settings/settings_panel.h"
#include "ui/settings/settings_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace inkvale::test {

// A folder chooser that answers when the test says so, and counts how often it was asked.
class FakeFolderChooser : public QObject {
    Q_OBJECT
public:
    int opened = 0;
    void answer(std::optional<QString> folder) { emit answered(folder); }

signals:
    void answered(std::optional<QString> folder);
};

// The settings window over a real drawing and real settings, in a 1920 x 1080 overlay stand-in,
// with the desktop in the test's hands.
class SettingsWindowFixture : public StateFixture {
protected:
    SettingsWindowFixture() {
        settings = loadedSettings();
        host.resize(1920, 1080);
        // A child widget counts as visible only while its parent is shown, so isVisible() on the
        // window needs this.
        host.show();
    }

    SettingsDesktop desktop() {
        return SettingsDesktop{
            .primaryDisplay =
                [this] {
                    // An empty primary turns into an exception, which is how a test reaches the
                    // window's fallback placement.
                    if (!primary)
                        throw PlatformError(QStringLiteral("no display"));
                    return *primary;
                },
            .totalOffset = [this] { return totalOffset; },
            .allDisplays = [this] { return displays; },
            .chooseFolder = [this](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
                ++chooser.opened;
                // Suspends until answer() emits; an answer given before this point finds no one
                // waiting and is lost.
                co_return co_await qCoro(&chooser, &FakeFolderChooser::answered);
            },
            .openUrl = [this](const QUrl& url) { opened << url; },
        };
    }

    SettingsWindow* open(int tab = 0, SettingsLook look = {}) {
        window = new SettingsWindow(*workspace, *settings, desktop(),
                                    SettingsWindowInputs{
                                        .initialTab = tab,
                                        .onClose = [this] { ++closes; },
                                        .onHoverEnter = [this] { reports << QStringLiteral("enter"); },
                                        .onHoverExit = [this] { reports << QStringLiteral("exit"); },
                                        .onPopupOpened = [this] { ++popupsOpen; },
                                        .onPopupClosed = [this] { --popupsOpen; },
                                        .onPositionChanged = [this](QPointF p) { positions << p; },
                                    },
                                    look, &host);
        return window;
    }

    // Lets queued work run (placement, rebuilds).
    static void settle() {
        // One round can queue work for the next, hence several.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    template <typename T = QWidget> T* find(const QString& name) const {
        return window ? window->findChild<T*>(name) : nullptr;
    }

    static void click(QWidget* widget, QPoint at = {}) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(widget, nullptr);
        // A null point, which is also what (0, 0) is, means the centre.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        settle();
    }

    // Declared before host, so it still exists when host deletes the window, its child.
    std::unique_ptr<SettingsState> settings;
    QWidget host;
    std::optional<Display> primary =
        Display{.id = 1, .size = QSizeF(1920, 1080), .visiblePosition = QPointF(0, 0)};
    QPointF totalOffset;
    // Copies primary, which must be declared first; resetting primary later leaves this list as it
    // is.
    QList<Display> displays{*primary};
    FakeFolderChooser chooser;
    QList<QUrl> opened;
    QPointer<SettingsWindow> window;
    int closes = 0;
    int popupsOpen = 0;
    QStringList reports;
    QList<QPointF> positions;
};

} // namespace inkvale::test
