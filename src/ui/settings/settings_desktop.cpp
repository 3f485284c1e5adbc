#include "ui/settings/settings_desktop.h"

#include "base/log.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace inkvale {

namespace {

// Settles once: with the folder when the dialog finishes, with none when it is destroyed first
// (the overlay went away), so the waiting flow never hangs.
class FolderOutcome : public QObject {
    Q_OBJECT
public:
    explicit FolderOutcome(QFileDialog* dialog) {
        // Cancelling yields none even if a folder is highlighted; accepting takes the first
        // selected path.
        connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
            const QStringList files = dialog->selectedFiles();
            settle(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.constFirst())
                                                                   : std::nullopt);
        });
        connect(dialog, &QObject::destroyed, this, [this] { settle(std::nullopt); });
    }

signals:
    void settled(std::optional<QString> folder);

private:
    void settle(std::optional<QString> folder) {
        if (m_settled)
            return;
        // Set before the signal goes out, so a second ending reached while it is being handled is
        // ignored.
        m_settled = true;
        emit settled(folder);
    }
    bool m_settled = false;
};

} // namespace

QCoro::Task<std::optional<QString>> chooseFolderWithDialog(QWidget* parent, QString start) {
    // The same dialog QFileDialog::getExistingDirectory shows, opened without blocking.
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr,
                                                   QStringLiteral("Choose Screenshot Folder"), start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog, a window of this program: a desktop's chooser belongs to another toolkit's
    // connection or to a portal, and the overlay, kept above every window but its own, would
    // cover it while the dialog holds the settings.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    FolderOutcome outcome(dialog);
    dialog->open();
    const std::optional<QString> chosen = co_await qCoro(&outcome, &FolderOutcome::settled);
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

void launchUrl(const QUrl& url) {
    // An empty QUrl counts as invalid too, so it is logged and goes no further.
    if (!url.isValid()) {
        logLine(QStringLiteral("Failed to launch URL: not a valid address: ") + url.toString());
        return;
    }
    if (!QDesktopServices::openUrl(url))
        logLine(QStringLiteral("Failed to launch URL: no program opened ") + url.toString());
}

} // namespace inkvale

#include "settings_desktop.moc"
