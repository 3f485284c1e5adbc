#include "models/magnifier_picture.h"

#include "base/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace inkvale {

namespace {

struct Decoded {
    QImage image;
    QString error;
};

enum class Written { ok, empty, failed };
struct WriteOutcome {
    Written result = Written::failed;
    QString error;
};

} // namespace

QCoro::Task<QImage> composeMagnifierPicture(QString path, std::function<QImage(const QImage&)> compositor) {
    // A picture of the whole desktop is the user's alone, even in a shared temporary folder;
    // the rewrite below keeps these permissions.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Named futures: g++ 12 destroys a lambda in an awaited call's arguments twice.
    QFuture<Decoded> decoding = QtConcurrent::run([path] {
        QImageReader reader(path);
        Decoded decoded{reader.read(), {}};
        if (decoded.image.isNull())
            decoded.error = reader.errorString();
        return decoded;
    });
    Decoded decoded = co_await decoding;
    if (decoded.image.isNull()) {
        removeTemporaryFile(path);
        throw std::runtime_error(QStringLiteral("cannot decode %1: %2").arg(path, decoded.error).toStdString());
    }
    const QImage composite = compositor ? compositor(decoded.image) : decoded.image;
    decoded.image = QImage();
    QFuture<WriteOutcome> writing = QtConcurrent::run([path, composite] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        composite.save(&buffer, "PNG");
        if (png.isEmpty())
            return WriteOutcome{Written::empty, {}};
        if (const auto error = writeFileAtomically(path, png))
            return WriteOutcome{Written::failed, *error};
        return WriteOutcome{Written::ok, {}};
    });
    const WriteOutcome outcome = co_await writing;
    if (outcome.result == Written::ok)
        co_return composite;
    removeTemporaryFile(path);
    if (outcome.result == Written::empty)
        co_return QImage();
    throw std::runtime_error(outcome.error.toStdString());
}

void removeTemporaryFile(const QString& path) {
    QFile::remove(path);
}

} // namespace inkvale
