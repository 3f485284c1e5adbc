#include "models/desktop_stills.h"

#include "base/log.h"
#include "models/frame_callbacks.h"
#include "models/magnifier_picture.h"
#include "platform/desktop_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <unistd.h>

namespace inkvale {

namespace {
QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The magnifier's picture shows the whole desktop, so it goes where only this user can look:
// the per-user runtime folder (owned by the user, mode 0700), or the system's temporary folder
// where there is none.
QString privateTemporaryFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}
} // namespace

DesktopStills::DesktopStills(ChangeHub& hub, Environment env, QObject* parent)
    : StatePart(hub, parent), m_env(std::move(env)) {
    // A picture still being written when the program last quit was never taken in, and nothing
    // removed it; one Inkvale runs at a time, so every one of ours there now is left over.
    const QDir folder(m_env.temporaryFolder.isEmpty() ? privateTemporaryFolder() : m_env.temporaryFolder);
    const uint me = ::getuid();
    for (const QFileInfo& left :
         folder.entryInfoList({QStringLiteral("inkvale_overlay_*.png")}, QDir::Files)) {
        if (!left.isSymLink() && left.ownerId() == me)
            removeTemporaryFile(left.filePath());
    }
}

DesktopStills::~DesktopStills() = default;

void DesktopStills::releaseAfterNextFrame(QImage image) {
    if (image.isNull())
        return;
    if (m_env.frames) {
        m_env.frames->afterNextFrame([held = std::move(image)]() mutable { held = QImage(); });
        return;
    }
    // No frame source yet (start-up, tools): the next turn of the loop is the next chance to draw.
    QTimer::singleShot(0, this, [held = std::move(image)]() {});
}

QCoro::Task<> DesktopStills::freezeBackground(bool force) {
    if (m_isFreezing)
        co_return;
    if (!force && !m_frozenBackground.isNull())
        co_return;
    m_isFreezing = true;
    QPointer<DesktopStills> self(this);
    co_await capturePrivacyMaskBackground();
    if (self)
        m_isFreezing = false;
}

QCoro::Task<> DesktopStills::capturePrivacyMaskBackground() {
    if (!m_env.capture)
        co_return;
    QPointer<DesktopStills> self(this);
    try {
        const std::optional<QImage> image = co_await m_env.capture->captureOverlaySnapshotImage();
        if (!self || m_disposed || !image || image->isNull())
            co_return;
        setFrozenBackground(*image);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Failed to capture privacy-mask background: ") + errorText(e));
    }
}

void DesktopStills::setFrozenBackground(const QImage& image) {
    if (!image.isNull() && image.cacheKey() == m_frozenBackground.cacheKey()) {
        notify();
        return;
    }
    QImage previous = std::exchange(m_frozenBackground, image);
    notify();
    releaseAfterNextFrame(std::move(previous));
}

void DesktopStills::releaseFrozenBackgroundUnless(bool needed) {
    if (!needed && !m_frozenBackground.isNull())
        releaseAfterNextFrame(std::exchange(m_frozenBackground, QImage()));
}

QCoro::Task<> DesktopStills::captureMagnifierBackground() {
    if (!m_env.capture)
        co_return;
    QPointer<DesktopStills> self(this);
    ++m_magnifierPreparing;
    struct Done {
        QPointer<DesktopStills> stills;
        ~Done() {
            if (stills)
                --stills->m_magnifierPreparing;
        }
    } done{self};
    try {
        const QString folder =
            m_env.temporaryFolder.isEmpty() ? privateTemporaryFolder() : m_env.temporaryFolder;
        // Kept as an image: the lens shows it at once, and the file follows from a worker.
        std::optional<QImage> desktop = co_await m_env.capture->captureOverlaySnapshotImage();
        if (!self || m_disposed)
            co_return;
        if (!desktop || desktop->isNull()) {
            co_await captureMagnifierBackgroundAsFile(folder);
            co_return;
        }
        // The tool may have changed while the capture ran: then the picture has no purpose left.
        if (m_env.isMagnifierWanted && !m_env.isMagnifierWanted())
            co_return;
        QImage picture = std::move(*desktop);
        desktop.reset();
        if (m_env.compositor) {
            // Drawn on a worker: a large drawing takes seconds to paint afresh.
            QFuture<QImage> composing = QtConcurrent::run(
                [compose = m_env.compositor(), still = std::move(picture)] { return compose(still); });
            picture = co_await composing;
            if (!self || m_disposed || (m_env.isMagnifierWanted && !m_env.isMagnifierWanted()))
                co_return;
        }
        if (picture.isNull())
            co_return;
        m_magnifierPicture = picture;
        notify();
        const QString path = co_await writeMagnifierPicture(folder, picture);
        // A later capture, the tool's end or the program's took the picture's place meanwhile.
        if (!self || m_disposed || m_magnifierPicture.cacheKey() != picture.cacheKey()) {
            removeTemporaryFile(path);
            co_return;
        }
        adoptMagnifierFile(path);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Failed to capture magnifier background: ") + errorText(e));
    }
}

QCoro::Task<> DesktopStills::captureMagnifierBackgroundAsFile(QString folder) {
    QPointer<DesktopStills> self(this);
    // The capture can still fall back to an ordinary screenshot saved as a file.
    const std::optional<QString> path = co_await m_env.capture->captureOverlaySnapshotToFile(folder);
    if (!path)
        co_return;
    if (!self || m_disposed) {
        removeTemporaryFile(*path);
        co_return;
    }
    // Named: g++ 12 mishandles a temporary made in an awaited call's arguments.
    AnnotationComposer composer;
    if (m_env.compositor)
        composer = m_env.compositor();
    const QImage composed = co_await composeMagnifierPicture(*path, std::move(composer));
    if (composed.isNull())
        co_return;
    if (!self || m_disposed || (m_env.isMagnifierWanted && !m_env.isMagnifierWanted())) {
        removeTemporaryFile(*path);
        co_return;
    }
    m_magnifierPicture = composed;
    adoptMagnifierFile(*path);
}

void DesktopStills::adoptMagnifierFile(const QString& path) {
    // Two quick choices of the tool run two captures; the later one wins and the earlier
    // picture has no purpose left.
    if (m_magnifierBackgroundImagePath && *m_magnifierBackgroundImagePath != path)
        removeTemporaryFile(*m_magnifierBackgroundImagePath);
    m_magnifierBackgroundImagePath = path;
    notify();
}

void DesktopStills::clearMagnifierBackground() {
    if (!m_magnifierBackgroundImagePath && m_magnifierPicture.isNull())
        return;
    if (m_magnifierBackgroundImagePath)
        removeTemporaryFile(*m_magnifierBackgroundImagePath);
    m_magnifierBackgroundImagePath.reset();
    m_magnifierPicture = QImage();
    notify();
}

void DesktopStills::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_frozenBackground = QImage();
    m_magnifierPicture = QImage();
    if (m_magnifierBackgroundImagePath)
        removeTemporaryFile(*std::exchange(m_magnifierBackgroundImagePath, std::nullopt));
}

} // namespace inkvale
