#include "ui/settings/shortcuts_tab.h"

#include "models/settings_state.h"
#include "models/shortcut_keys.h"
#include "models/shortcut_refusals.h"
#include "ui/settings/settings_look.h"
#include "ui/thin_scroll_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace inkvale {
namespace {

QFont pixelFont(int pixelSize, int weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

void setTextColor(QLabel* label, QColor color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The section card: a rounded box with a thin border whose rows are separated by dividers.
class ShortcutCard : public QWidget {
public:
    using QWidget::QWidget;
    void setLook(const ShortcutRowLook& look) {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The same card as every other settings section.
        const SettingsLook look{m_look.dark, m_look.accent};
        p.setPen(QPen(look.cardBorder(), 1));
        p.setBrush(look.cardBackground());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    ShortcutRowLook m_look;
};

// The rows' column inside the scroll area, drawing a divider under every row but the last.
class ShortcutRowList : public QWidget {
public:
    using QWidget::QWidget;
    void setLook(const ShortcutRowLook& look) {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor divider = m_look.dark ? QColor(0xFF333333) : QColor(0xFFEDEDED);
        const QList<ShortcutRecorderRow*> rows =
            findChildren<ShortcutRecorderRow*>(Qt::FindDirectChildrenOnly);
        for (const ShortcutRecorderRow* row : rows) {
            if (row->isVisible() && row->geometry().bottom() + 1 < height() - 1)
                p.fillRect(QRect(row->x() + 16, row->geometry().bottom() + 1, row->width() - 32, 1), divider);
        }
    }

private:
    ShortcutRowLook m_look;
};

} // namespace

ShortcutsTab::ShortcutsTab(ShortcutsTabEnvironment env, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)) {
    Q_ASSERT(m_env.settings);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16); // as every other tab
    layout->setSpacing(10);

    m_heading = new QLabel(QStringLiteral("Shortcuts"), this);
    m_heading->setFont(pixelFont(12, 600));
    layout->addWidget(m_heading);
    m_note = new QLabel(QStringLiteral("Click on a shortcut to record"), this);
    m_note->setFont(pixelFont(10, 400));
    layout->addWidget(m_note);
    if (!m_env.limitation.isEmpty()) {
        m_limitation = new QLabel(m_env.limitation, this);
        m_limitation->setObjectName(QStringLiteral("shortcutsLimitation"));
        m_limitation->setFont(pixelFont(10, 400));
        m_limitation->setWordWrap(true);
        m_limitation->setTextInteractionFlags(Qt::TextSelectableByMouse); // the command can be copied
        layout->addWidget(m_limitation);
    }

    auto* card = new ShortcutCard(this);
    m_card = card;
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 4, 1, 4);
    m_scroll = new QScrollArea(card);
    // The name the settings window looks for to keep the reader's place across its rebuilds.
    m_scroll->setObjectName(QStringLiteral("tabScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    styleThinScrollBar(m_scroll->verticalScrollBar(), look().dark);
    auto* list = new ShortcutRowList;
    m_rowLayout = new QVBoxLayout(list);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(1); // room for the dividers
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(list);
    list->setAutoFillBackground(false); // setWidget turns it on; the card's shade shows through
    cardLayout->addWidget(m_scroll);
    layout->addWidget(card, 1);

    connect(m_env.settings, &SettingsState::changed, this, &ShortcutsTab::rebuild);
    if (m_env.refusals) {
        connect(m_env.refusals, &ShortcutRefusals::changed, this, &ShortcutsTab::refreshNotices);
        connect(m_env.refusals, &QObject::destroyed, this, [this] { m_env.refusals = nullptr; });
    }
    rebuild();
}

ShortcutsTab::~ShortcutsTab() {
    // The rows go after this object (a recording row ends its recording as it is hidden) and
    // must not call back into it; the shortcuts must not stay suspended for a recording that
    // ended with the tab.
    for (ShortcutRecorderRow* row : std::as_const(m_rows))
        detach(row);
    if (m_recording && m_env.onRecordingChanged)
        m_env.onRecordingChanged(false);
}

void ShortcutsTab::detach(ShortcutRecorderRow* row) {
    row->setOnRecorded({});
    row->setOnClear({});
    row->setOnRecordingChanged({});
}

ShortcutRowLook ShortcutsTab::look() const {
    return {.dark = m_env.isDark ? m_env.isDark() : false, .accent = m_env.settings->values().accentColor};
}

ShortcutRecorderRow* ShortcutsTab::rowFor(const QString& action) const {
    for (ShortcutRecorderRow* row : m_rows) {
        if (row->config().action == action)
            return row;
    }
    return nullptr;
}

void ShortcutsTab::rebuild() {
    const ShortcutRowLook rowLook = look();
    setTextColor(m_heading, rowLook.label());
    setTextColor(m_note, rowLook.neutral());
    if (m_limitation)
        setTextColor(m_limitation, rowLook.neutral());
    static_cast<ShortcutCard*>(m_card)->setLook(rowLook);
    static_cast<ShortcutRowList*>(m_scroll->widget())->setLook(rowLook);

    const QList<ShortcutConfig>& shortcuts = m_env.settings->values().shortcuts;
    bool sameActions = shortcuts.size() == m_rows.size();
    for (qsizetype i = 0; sameActions && i < shortcuts.size(); ++i)
        sameActions = m_rows[i]->config().action == shortcuts[i].action;

    if (sameActions) {
        // In place, so a recording in progress, the hover and the scroll position all stay.
        for (qsizetype i = 0; i < shortcuts.size(); ++i) {
            m_rows[i]->setConfig(shortcuts[i]);
            m_rows[i]->setLook(rowLook);
        }
    } else {
        for (ShortcutRecorderRow* row : std::as_const(m_rows)) {
            row->hide(); // ends a recording it may have
            detach(row);
            row->deleteLater(); // the call that led here may be its own
        }
        m_rows.clear();
        QWidget* list = m_scroll->widget();
        for (const ShortcutConfig& shortcut : shortcuts) {
            auto* row = new ShortcutRecorderRow(shortcut, rowLook, list);
            const QString action = shortcut.action;
            row->setOnRecorded([this, action](const QString& keyCombo) { onRecorded(action, keyCombo); });
            row->setOnClear([this, action] {
                m_refusedDuplicates.remove(action);
                m_env.settings->clearShortcut(action);
                refreshNotices();
            });
            row->setOnRecordingChanged(
                [this, action](bool recording) { onRowRecordingChanged(action, recording); });
            m_rowLayout->insertWidget(m_rowLayout->count() - 1, row);
            m_rows.append(row);
        }
    }
    refreshNotices();
}

const ShortcutConfig* ShortcutsTab::otherUserOf(const QString& action, const QString& keyCombo) const {
    for (const ShortcutConfig& shortcut : m_env.settings->values().shortcuts) {
        if (shortcut.action != action && sameKeyCombo(shortcut.keyCombo, keyCombo))
            return &shortcut;
    }
    return nullptr;
}

void ShortcutsTab::refreshNotices() {
    for (ShortcutRecorderRow* row : std::as_const(m_rows)) {
        const ShortcutConfig& config = row->config();
        QString notice;
        if (const auto refused = m_refusedDuplicates.constFind(config.action);
            refused != m_refusedDuplicates.constEnd()) {
            if (const ShortcutConfig* other = otherUserOf(config.action, *refused))
                notice = QStringLiteral("Already used by ") + other->displayName;
            else
                m_refusedDuplicates.erase(refused); // the other action let go of it meanwhile
        }
        if (notice.isEmpty() && m_env.refusals) {
            const QString reason = m_env.refusals->reasonFor(config.action, config.keyCombo);
            if (!reason.isEmpty())
                notice = QStringLiteral("Not available: ") + reason;
        }
        row->setNotice(notice);
    }
}

void ShortcutsTab::onRecorded(const QString& action, const QString& keyCombo) {
    // One combination, one action: otherwise one press would run two actions, and the desktop
    // would refuse the second registration anyway. The user picks another combination, or
    // frees this one first.
    if (otherUserOf(action, keyCombo)) {
        m_refusedDuplicates.insert(action, keyCombo);
        refreshNotices();
        return;
    }
    m_refusedDuplicates.remove(action);
    m_env.settings->setShortcut(action, keyCombo); // rebuilds, unless nothing changed
    refreshNotices();
}

void ShortcutsTab::onRowRecordingChanged(const QString& action, bool recording) {
    if (recording && m_refusedDuplicates.remove(action) > 0)
        refreshNotices();
    if (recording == m_recording)
        return;
    m_recording = recording;
    if (m_env.onRecordingChanged)
        m_env.onRecordingChanged(recording);
}

} // namespace inkvale
