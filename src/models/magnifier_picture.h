#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace inkvale {

// Draws annotations taken at one moment onto a desktop still; bound to its own copy of them, so
// that it can run on a worker thread.
using AnnotationComposer = std::function<QImage(const QImage&)>;

// Turns a desktop capture file into the magnifier's picture: decodes it, draws the annotations
// in with composer (none: the bare desktop) and writes the PNG back over the same file.
// Decoding, drawing and encoding run on worker threads (a photo-like desktop's PNG takes a good
// part of a second each way, and ten thousand strokes nearly two, which the pointer must not
// wait for). Answers the picture as written, so its reader need
// not decode it again; a null image, with the file deleted, when it came out empty. Throws
// std::runtime_error, with the file deleted, when decoding or writing fails.
QCoro::Task<QImage> composeMagnifierPicture(QString path, AnnotationComposer composer);

// Writes the magnifier's picture as a new PNG file in folder, readable by its user alone, with
// the encoding on a worker thread; answers its path. Throws std::runtime_error when it cannot.
QCoro::Task<QString> writeMagnifierPicture(QString folder, QImage picture);

// Deletes a temporary file; a failed deletion is not worth more than that.
void removeTemporaryFile(const QString& path);

} // namespace inkvale
