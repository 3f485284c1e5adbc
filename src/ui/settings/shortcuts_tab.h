#pragma once

#include "ui/settings/shortcut_recorder_row.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace inkvale {

class SettingsState;
class ShortcutRefusals;

struct ShortcutsTabEnvironment {
    SettingsState* settings = nullptr; // required; outlives the tab
    // Whether the dark theme is in use; asked again on every settings change. Light when unset.
    std::function<bool()> isDark;
    // What the desktop refused to register, shown on the rows; may be null.
    const ShortcutRefusals* refusals = nullptr;
    // Shown under the heading when not empty: what the desktop's shortcuts cannot do here.
    QString limitation;
    // True while a row records and false when it stops (also when the tab goes away
    // mid-recording), so the global shortcuts can stand aside and let every key reach the
    // recorder. May be empty.
    std::function<void(bool recording)> onRecordingChanged;
};

// The Shortcuts tab: one recorder row per action of the settings, in their order, in a card
// that scrolls on its own. A recorded combination goes straight into the settings, unless
// another action already uses it: then nothing changes and the row says which action has it.
// A combination the desktop refused (another program holds it) is shown on its row with the
// desktop's reason.
class ShortcutsTab : public QWidget {
    Q_OBJECT
public:
    ShortcutsTab(ShortcutsTabEnvironment env, QWidget* parent);
    ~ShortcutsTab() override;

    const QList<ShortcutRecorderRow*>& rows() const { return m_rows; }
    ShortcutRecorderRow* rowFor(const QString& action) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QLabel* limitationLabel() const { return m_limitation; }

private:
    void rebuild();
    void refreshNotices();
    void onRecorded(const QString& action, const QString& keyCombo);
    void onRowRecordingChanged(const QString& action, bool recording);
    // The entry other than `action` whose combination is `keyCombo`, if any.
    const ShortcutConfig* otherUserOf(const QString& action, const QString& keyCombo) const;
    ShortcutRowLook look() const;
    static void detach(ShortcutRecorderRow* row);

    ShortcutsTabEnvironment m_env;
    QLabel* m_heading = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_limitation = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QList<ShortcutRecorderRow*> m_rows;
    // Recordings refused because another action uses the combination: action -> what was
    // pressed. Shown until the row records again, or the other action lets go of it.
    QMap<QString, QString> m_refusedDuplicates;
    bool m_recording = false;
};

} // namespace inkvale
