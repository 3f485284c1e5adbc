#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace inkvale {

// Turns a desktop capture file into the magnifier's picture: decodes it, draws the annotations
// in with compositor (none: the bare desktop) and writes the PNG back over the same file.
// Decoding and encoding run on worker threads (a photo-like desktop's PNG takes a good part of
// a second each way, which the pointer must not wait for); the compositor runs on the calling
// thread, which owns the drawing it reads. Answers the picture as written, so its reader need
// not decode it again; a null image, with the file deleted, when it came out empty. Throws
// std::runtime_error, with the file deleted, when decoding or writing fails.
QCoro::Task<QImage> composeMagnifierPicture(QString path, std::function<QImage(const QImage&)> compositor);

// Writes the magnifier's picture as a new PNG file in folder, readable by its user alone, with
// the encoding on a worker thread; answers its path. Throws std::runtime_error when it cannot.
QCoro::Task<QString> writeMagnifierPicture(QString folder, QImage picture);

// Deletes a temporary file; a failed deletion is not worth more than that.
void removeTemporaryFile(const QString& path);

} // namespace inkvale
