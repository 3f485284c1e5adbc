/*
 * Replaces a desktop capture with a composited PNG at the same path. composedPng decodes,
 * composites and encodes in memory, and only then does composeMagnifierPicture write the file.
 * When no picture results, it removes the capture as well.
 */
#include "models/magnifier_picture.h"

#include "base/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <stdexcept>

namespace inkvale {

namespace {

QByteArray composedPng(const QString& path, const std::function<QImage(const QImage&)>& compositor) {
    QImageReader reader(path);
    QImage desktop = reader.read(); // the first frame
    if (desktop.isNull())
        throw std::runtime_error(
            QStringLiteral("cannot decode %1: %2").arg(path, reader.errorString()).toStdString());
    const QImage composite = compositor ? compositor(desktop) : desktop;
    // Releases this hold on the decoded pixels before encoding, so that a compositor returning a
    // new image does not keep both in memory.
    desktop = QImage();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    composite.save(&buffer, "PNG");
    return png;
}

} // namespace

bool composeMagnifierPicture(const QString& path, const std::function<QImage(const QImage&)>& compositor) {
    try {
        // A picture of the whole desktop is the user's alone, even in a shared temporary folder;
        // the rewrite below keeps these permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray png = composedPng(path, compositor);
        // Saving a null composite writes no bytes, so a compositor that returns no image ends up
        // here.
        if (png.isEmpty()) {
            removeTemporaryFile(path);
            return false;
        }
        if (const auto error = writeFileAtomically(path, png))
            throw std::runtime_error(error->toStdString());
        return true;
    } catch (...) {
        // Also covers whatever the compositor throws; the exception then goes on to the caller
        // unchanged.
        removeTemporaryFile(path);
        throw;
    }
}

void removeTemporaryFile(const QString& path) {
    QFile::remove(path);
}

} // namespace inkvale
