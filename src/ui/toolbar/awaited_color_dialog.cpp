#include "ui/toolbar/awaited_color_dialog.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <qcoro/qcorosignal.h>

namespace inkvale {

namespace {

// Settles once: with the dialog's answer when it finishes, with none if it is destroyed first.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    DialogOutcome(QDialog* dialog, std::function<QRgb()> acceptedColor) {
        connect(dialog, &QDialog::finished, this,
                [this, acceptedColor = std::move(acceptedColor)](int result) {
                    settle(result == QDialog::Accepted ? std::optional<QRgb>(acceptedColor()) : std::nullopt);
                });
        connect(dialog, &QObject::destroyed, this, [this] { settle(std::nullopt); });
    }

signals:
    void settled(std::optional<QRgb> color);

private:
    void settle(std::optional<QRgb> color) {
        if (m_settled)
            return;
        m_settled = true;
        emit settled(color);
    }
    bool m_settled = false;
};

// Centred on the display under the pointer: the overlay spans every display, and its middle may
// fall on the seam between two of them.
void placeOnPointerDisplay(QDialog& dialog, QWidget* parent) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen && parent)
        screen = parent->screen();
    if (!screen)
        return;
    dialog.adjustSize();
    QRect frame(QPoint(), dialog.size());
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

} // namespace

QCoro::Task<std::optional<QRgb>> awaitColorDialog(QDialog* opened, std::function<QRgb()> acceptedColor,
                                                  QWidget* parent) {
    QPointer<QDialog> dialog(opened);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogOutcome outcome(dialog, std::move(acceptedColor));
    placeOnPointerDisplay(*dialog, parent);
    dialog->open();
    const std::optional<QRgb> chosen = co_await qCoro(&outcome, &DialogOutcome::settled);
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

} // namespace inkvale

#include "awaited_color_dialog.moc"
