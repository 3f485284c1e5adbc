#pragma once

#include "models/settings.h"

#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QSet>
#include <QWidget>

#include <functional>

namespace inkvale {

// The colours of a shortcut row for one theme and accent.
struct ShortcutRowLook {
    bool dark = false;
    QRgb accent = 0xFF22D3EE;

    QColor label() const;
    QColor notice() const; // a combination that cannot be used
    QColor neutral() const;
    QColor neutralFill() const;
    QColor clearButton(bool hovered) const;
    QColor hoverFill() const;

    friend bool operator==(const ShortcutRowLook&, const ShortcutRowLook&) = default;
};

// One row of the Shortcuts tab: the action's name and a key chip. Clicking the chip records
// the next key press with the modifiers held at that moment ("Ctrl+Shift+Z"); modifiers alone
// ("Ctrl+Opt") are recorded when the first of them is released. Escape and Backspace are
// recorded like any key: only the clear button, a click elsewhere or the focus going elsewhere
// ends a recording without a result. The row records; what happens to the text is its owner's.
//
// The row itself is the keyboard focus while recording, and takes every key event then
// (Tab and the window's own shortcuts too), so nothing else acts on the keys being recorded.
class ShortcutRecorderRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorderRow(ShortcutConfig config, ShortcutRowLook look, QWidget* parent = nullptr);
    ~ShortcutRecorderRow() override;

    void setOnRecorded(std::function<void(const QString& keyCombo)> onRecorded);
    void setOnClear(std::function<void()> onClear);
    // Told when a recording starts and ends, so the global shortcuts can stand aside meanwhile.
    void setOnRecordingChanged(std::function<void(bool recording)> onRecordingChanged);

    // In place: a recording in progress goes on.
    void setConfig(const ShortcutConfig& config);
    void setLook(const ShortcutRowLook& look);
    // A line under the name saying why the combination does not work (another program holds
    // it, another action uses it); empty for none. The chip turns the notice colour while a
    // combination is shown with a notice.
    void setNotice(const QString& notice);

    const ShortcutConfig& config() const { return m_config; }
    QString notice() const { return m_notice; }
    bool isRecording() const { return m_recording; }
    bool isHovered() const { return m_hovered; }
    bool isClearButtonShown() const;
    QString chipText() const;
    QRect chipRect() const;
    QRect clearButtonRect() const;

    void startRecording();
    // Ends a recording with nothing recorded.
    void cancelRecording();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handleKeyEvent(const QKeyEvent& event);
    void endRecording();
    void record(const QString& keyCombo);
    void updatePointer(QPoint position);
    QFont chipFont() const;

    ShortcutConfig m_config;
    ShortcutRowLook m_look;
    QString m_notice;
    std::function<void(const QString&)> m_onRecorded;
    std::function<void()> m_onClear;
    std::function<void(bool)> m_onRecordingChanged;
    bool m_recording = false;
    bool m_hovered = false;
    bool m_clearHovered = false;
    QSet<int> m_heldKeys; // Qt keys pressed since the recording started
};

} // namespace inkvale
