#pragma once

#include "ui/settings/settings_look.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

class QVBoxLayout;

namespace inkvale {

QFont settingsFont(int pixelSize, int weight = 400);

// A label in one of the settings window's text roles.
QLabel* settingsLabel(const QString& text, int pixelSize, int weight, const QColor& color,
                      QWidget* parent = nullptr);
// A tab's title: size 12, weight 600.
QLabel* settingsHeading(const QString& text, const SettingsLook& look, QWidget* parent = nullptr);
// The small grey line under a title or a heading.
QLabel* settingsNote(const QString& text, const SettingsLook& look, QWidget* parent = nullptr);

// A rounded box as wide as the content, holding rows separated by thin dividers.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    explicit SectionCard(const SettingsLook& look, QWidget* parent = nullptr);

    // Appends a row, with a divider before it unless it is the first.
    void addRow(QWidget* row);
    int rowCount() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsLook m_look;
    QVBoxLayout* m_layout;
    int m_rows = 0;
};

// A part of a card with a title and a note above its control (Theme, Storage Mode, ...).
QWidget* titledPart(const QString& title, const QString& note, QWidget* control, const SettingsLook& look,
                    QWidget* trailing = nullptr);

} // namespace inkvale
