#pragma once

#include <QRgb>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace inkvale {

// Opens a colour dialog centred on the display under the pointer and waits for it without a
// nested event loop. Answers acceptedColor() when the user accepts, none when they cancel or the
// dialog is destroyed first (its parent went away), so the waiting flow never hangs. The dialog
// is deleted afterwards.
QCoro::Task<std::optional<QRgb>> awaitColorDialog(QDialog* opened, std::function<QRgb()> acceptedColor,
                                                  QWidget* parent);

} // namespace inkvale
