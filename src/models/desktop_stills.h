#pragma once

#include "models/magnifier_picture.h"
#include "models/state_part.h"

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace inkvale {

class DesktopCapture;
class FrameCallbacks;

// Pictures of the desktop the drawing needs: the still behind privacy regions and the
// magnifier's picture (a temporary file). An image a frame may still be drawing is released
// only after the next frame; a temporary file is deleted as soon as it has no purpose left.
class DesktopStills : public StatePart {
    Q_OBJECT
public:
    struct Environment {
        DesktopCapture* capture = nullptr;
        FrameCallbacks* frames = nullptr;
        QString temporaryFolder; // empty: the user's runtime folder, else the system's temporary one
        // Takes the annotations as they are now, on the interface thread, for the magnifier's
        // picture; they are then drawn onto the desktop still on a worker thread.
        std::function<AnnotationComposer()> compositor;
        // Whether the magnifier is still the tool when its picture arrives.
        std::function<bool()> isMagnifierWanted;
    };

    DesktopStills(ChangeHub& hub, Environment env, QObject* parent = nullptr);
    ~DesktopStills() override;

    const QImage& frozenBackground() const { return m_frozenBackground; }
    std::optional<QString> magnifierBackgroundImagePath() const { return m_magnifierBackgroundImagePath; }
    // The magnifier's picture: shown as soon as it is composed, and written to the file above
    // afterwards (the path follows once the file is there); kept while the file is.
    const QImage& magnifierPicture() const { return m_magnifierPicture; }
    bool isFreezing() const { return m_isFreezing; }
    // A magnifier picture is being captured or composed (composing runs partly on worker threads).
    bool isPreparingMagnifier() const { return m_magnifierPreparing > 0; }

    // At most one capture at a time; without force, only when there is no still yet.
    QCoro::Task<> freezeBackground(bool force = false);
    QCoro::Task<> capturePrivacyMaskBackground();
    void setFrozenBackground(const QImage& image);
    // Drops the still when nothing can show it any more, without announcing it: it runs while
    // another change is being announced.
    void releaseFrozenBackgroundUnless(bool needed);

    QCoro::Task<> captureMagnifierBackground();
    void clearMagnifierBackground();

    // The canvas hands in its frame source once it exists and takes it back (nullptr) before it
    // goes away; until then an image is released on the next turn of the event loop.
    void setFrameCallbacks(FrameCallbacks* frames) { m_env.frames = frames; }

    void dispose();

private:
    // When the desktop cannot be had as an image: the capture's file, composed in place.
    QCoro::Task<> captureMagnifierBackgroundAsFile(QString folder);
    void adoptMagnifierFile(const QString& path);

    void releaseAfterNextFrame(QImage image);

    Environment m_env;
    QImage m_frozenBackground;
    std::optional<QString> m_magnifierBackgroundImagePath;
    QImage m_magnifierPicture;
    bool m_isFreezing = false;
    int m_magnifierPreparing = 0;
    bool m_disposed = false;
};

} // namespace inkvale
