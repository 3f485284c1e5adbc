#include "models/magnifier_picture.h"

#include "base/atomic_file.h"
#include "models/png_bytes.h"

#include <QDateTime>
#include <QDir>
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
    QImage picture;
};

} // namespace

QCoro::Task<QImage> composeMagnifierPicture(QString path, AnnotationComposer composer) {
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
        throw std::runtime_error(
            QStringLiteral("cannot decode %1: %2").arg(path, decoded.error).toStdString());
    }
    QFuture<WriteOutcome> writing = QtConcurrent::run([path, composer, desktop = std::move(decoded.image)] {
        WriteOutcome outcome;
        outcome.picture = composer ? composer(desktop) : desktop;
        const std::optional<QByteArray> png = encodePng(outcome.picture);
        if (!png) {
            outcome.result = Written::empty;
        } else if (const auto error = writeFileAtomically(path, *png)) {
            outcome.error = *error;
        } else {
            outcome.result = Written::ok;
        }
        return outcome;
    });
    const WriteOutcome outcome = co_await writing;
    if (outcome.result == Written::ok)
        co_return outcome.picture;
    removeTemporaryFile(path);
    if (outcome.result == Written::empty)
        co_return QImage();
    throw std::runtime_error(outcome.error.toStdString());
}

namespace {
struct NewFile {
    QString path;
    QString error;
};
} // namespace

QCoro::Task<QString> writeMagnifierPicture(QString folder, QImage picture) {
    // Named: g++ 12 destroys a lambda in an awaited call's arguments twice.
    QFuture<NewFile> writing = QtConcurrent::run([folder, picture] {
        const std::optional<QByteArray> png = encodePng(picture);
        if (!png)
            return NewFile{{}, QStringLiteral("the picture could not be encoded")};
        // Named as every desktop picture without the overlay, and created for its user alone:
        // a new file (never one that is there already), mode 0600 from the start.
        QFile file;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int attempt = 0; attempt < 10 && !file.isOpen(); ++attempt) {
            file.setFileName(
                QDir(folder).filePath(QStringLiteral("inkvale_overlay_%1.png").arg(now + attempt)));
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        if (!file.isOpen())
            return NewFile{{},
                           QStringLiteral("cannot create a file in %1: %2").arg(folder, file.errorString())};
        const QString path = file.fileName();
        if (file.write(*png) != png->size() || !file.flush()) {
            const QString error = file.errorString();
            file.close();
            QFile::remove(path);
            return NewFile{{}, QStringLiteral("cannot write %1: %2").arg(path, error)};
        }
        file.close();
        return NewFile{path, {}};
    });
    const NewFile written = co_await writing;
    if (written.path.isEmpty())
        throw std::runtime_error(written.error.toStdString());
    co_return written.path;
}

void removeTemporaryFile(const QString& path) {
    QFile::remove(path);
}

} // namespace inkvale
