/*
 * Builds the screenshot page from the settings as they are at that moment, and writes each change
 * straight back through the setters of SettingsState. The folder row exists only while the output
 * mode is folder, so the page must be built again after the mode changes. Its button starts a
 * coroutine that waits for the folder chooser, stores the result and tells the panel when the
 * chooser opens and closes. The panel may disappear during that wait, whereas the settings must
 * outlive it.
 */
#include "base/log.h"
#include "models/settings_state.h"
#include "ui/settings/display_path.h"
#include "ui/settings/section_card.h"
#include "ui/settings/segmented_control.h"
#include "ui/settings/setting_toggle_row.h"
#include "ui/settings/settings_pages.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// The folder on one line, cut with an ellipsis in the middle when it does not fit.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QString fullText() const { return m_full; }
    // Keeps the uncut text apart from the shown one, so that a wider label can bring back what a
    // narrower one cut off.
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        updateElision();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        updateElision();
    }
    // A label normally asks for the width of its text as a minimum, which would stop the layout
    // from ever making it narrow enough to be cut. 40 pixels replace that width; the height stays
    // the label's own.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

private:
    void updateElision() {
        // Cuts from m_full, not from text(), which may already hold an ellipsis. The lower bound
        // of 40 matches the minimum width hint.
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(width(), 40)));
    }
    QString m_full;
};

// Picks the folder; a second click while the chooser is open does nothing.
QCoro::Task<> browseForFolder(QPointer<SettingsPanel> panel, SettingsState& settings,
                              const SettingsDesktop& desktop) {
    // Ends without any report to the panel, so the opened and closed calls below stay paired.
    if (!panel || panel->isFolderChooserOpen() || !desktop.chooseFolder)
        co_return;
    // Set before the first wait, since a second click can arrive as soon as the event loop runs
    // again.
    panel->setFolderChooserOpen(true);
    // Fetched while the panel is known to exist; after the wait it can be called even if the panel
    // is gone.
    const auto closed = panel->popupClosedReport();
    panel->popupOpened();
    // With no folder stored yet, the chooser starts in the system's download folder.
    const QString start = settings.values().screenshotPath.value_or(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // Stays empty when the chooser throws, so the stored path is kept and the steps after the
    // catch still run.
    std::optional<QString> chosen;
    try {
        // A named local: the function is copied before the wait, so the chooser outlives a panel
        // that goes away meanwhile.
        const auto choose = desktop.chooseFolder;
        chosen = co_await choose(panel->dialogParent(), start);
    } catch (const std::exception& e) {
        // Nobody awaits this flow, so the failure would vanish with it: it is logged here.
        logLine(QStringLiteral("Error choosing the screenshot folder: ") + QString::fromUtf8(e.what()));
    }
    // An absent or empty result leaves the setting alone. Otherwise the path is normalised first:
    // "/a/b/../c/" is stored as "/a/c".
    if (chosen && !chosen->isEmpty())
        settings.setScreenshotPath(QDir::cleanPath(*chosen));
    // The pointer turns null if the panel was destroyed during the wait, so it is tested again
    // here.
    if (panel)
        panel->setFolderChooserOpen(false);
    // Comes after the flag is cleared, so whoever receives the report already finds the chooser
    // marked as closed.
    if (closed)
        closed();
}

} // namespace

QWidget* makeScreenshotTab(SettingsPageContext& context) {
    SettingsState& settings = context.settings;
    const Settings& values = settings.values();
    const SettingsLook& look = context.look;
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(settingsHeading(QStringLiteral("Screenshot Storage"), look));
    auto* card = new SectionCard(look);

    // The position of an option is cast to and from ScreenshotOutputMode, so the order of this
    // list must follow the values of that enumeration. The last argument gives the mode shown
    // before, if there was one, and lets the highlight slide from it.
    auto* mode = new SegmentedControl(
        {{SettingsIcon::clipboard, QStringLiteral("Clipboard")},
         {SettingsIcon::folder, QStringLiteral("Folder")}},
        static_cast<int>(values.screenshotOutputMode), SegmentedControl::Style::tinted,
        [&settings](int i) { settings.setScreenshotOutputMode(static_cast<ScreenshotOutputMode>(i)); }, look,
        nullptr,
        context.shownBefore ? std::optional(static_cast<int>(context.shownBefore->screenshotOutputMode))
                            : std::nullopt);
    mode->setObjectName(QStringLiteral("storageMode"));
    card->addRow(titledPart(QStringLiteral("Storage Mode"),
                            QStringLiteral("Choose where screenshots are saved"), mode, look));

    if (values.screenshotOutputMode == ScreenshotOutputMode::folder) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("saveLocation"));
        // The selector names this one box, so the border is not inherited by the label and the
        // button inside it.
        box->setStyleSheet(QStringLiteral("#saveLocation { border: 1px solid %1; border-radius: 8px; }")
                               .arg(look.line().name()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 4, 4, 4);
        auto* folder = new ElidedLabel(box);
        folder->setObjectName(QStringLiteral("folderText"));
        folder->setFont(settingsFont(12));
        QPalette palette = folder->palette();
        palette.setColor(QPalette::WindowText, look.text());
        folder->setPalette(palette);
        folder->setFullText(values.screenshotPath ? getDisplayPath(*values.screenshotPath)
                                                  : QStringLiteral("~/Downloads (default)"));
        row->addWidget(folder, 1);
        auto* browse = new QPushButton(QStringLiteral("Browse"), box);
        browse->setObjectName(QStringLiteral("browse"));
        browse->setCursor(Qt::PointingHandCursor);
        browse->setAutoDefault(false);
        browse->setFont(settingsFont(12, 600));
        browse->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                             " border-radius: 6px; padding: 5px 12px; }")
                                  .arg(look.accentColor().name(), look.accentAt(0.15).name(QColor::HexArgb)));
        // The handler tracks the panel weakly but holds settings and desktop by reference; both
        // must live as long as the button.
        QPointer<SettingsPanel> panel(&context.panel);
        const SettingsDesktop& desktop = context.desktop;
        // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
        // without its handle.
        QObject::connect(browse, &QPushButton::clicked, browse,
                         [panel, &settings, &desktop] { browseForFolder(panel, settings, desktop); });
        row->addWidget(browse);
        card->addRow(titledPart(QStringLiteral("Save Location"),
                                QStringLiteral("Directory where screenshots are saved"), box, look));
    }

    card->addRow(new SettingToggleRow(
        QStringLiteral("Show screenshot preview"),
        QStringLiteral("Display a thumbnail popup after saving a screenshot"),
        values.autoOpenScreenshotPreview, [&settings](bool on) { settings.setAutoOpenScreenshotPreview(on); },
        look));
    card->addRow(new SettingToggleRow(
        QStringLiteral("Show screenshot snackbar"),
        QStringLiteral("Show a notification bar after taking a screenshot"), values.showScreenshotSnackbar,
        [&settings](bool on) { settings.setShowScreenshotSnackbar(on); }, look));
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
