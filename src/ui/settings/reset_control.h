#pragma once

#include "ui/settings/settings_look.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace inkvale {

// "Reset to Default Settings" under the General tab's card. A click on it (outside its buttons)
// switches between idle and asking "Are you sure? This cannot be undone." with "Cancel" and
// "Confirm Reset"; the owner keeps which of the two shows.
class ResetControl : public QWidget {
    Q_OBJECT
public:
    ResetControl(bool confirming, std::function<void(bool confirming)> onConfirmingChanged,
                 std::function<void()> onConfirm, const SettingsLook& look, QWidget* parent = nullptr);

    bool isConfirming() const { return m_confirming; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_confirming;
    std::function<void(bool)> m_onConfirmingChanged;
    SettingsLook m_look;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace inkvale
