#pragma once

#include "ui/settings/settings_look.h"

#include <QScrollArea>

#include <functional>

class QAbstractButton;

namespace inkvale {

// The column of tab entries on the left of the panel. The selected entry wears the accent at
// 15 % behind its label, which is in the accent colour at weight 600; the others are grey at
// weight 500. It scrolls without a visible bar when the entries do not fit.
class SettingsTabList : public QScrollArea {
    Q_OBJECT
public:
    SettingsTabList(const QStringList& labels, int selected, std::function<void(int)> onPicked,
                    const SettingsLook& look, QWidget* parent = nullptr);

    void setSelected(int index);
    void setLook(const SettingsLook& look);
    QAbstractButton* entry(int index) const;
    int count() const { return m_entries.size(); }

private:
    QList<QAbstractButton*> m_entries;
    SettingsLook m_look;
};

} // namespace inkvale
