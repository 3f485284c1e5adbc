#include "platform/wayland/wl_copy_clipboard.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

#include <unistd.h>

namespace inkvale {

WlCopyClipboard::WlCopyClipboard(ImageClipboard& x11, QString program, QString bufferRoot)
    : m_x11(x11), m_program(std::move(program)), m_bufferRoot(std::move(bufferRoot)) {}

void WlCopyClipboard::removeLeftBuffer(const QString& bufferRoot, const QByteArray& png,
                                       const QDateTime& since) {
    const uint me = ::getuid();
    // Filesystem times are coarser than the clock.
    const QDateTime notBefore = since.addSecs(-2);
    const QDir root(bufferRoot);
    for (const QFileInfo& dir :
         root.entryInfoList({QStringLiteral("wl-copy-buffer-*")}, QDir::Dirs | QDir::Hidden)) {
        if (dir.isSymLink() || dir.ownerId() != me || dir.lastModified() < notBefore)
            continue;
        const QFileInfoList inside =
            QDir(dir.filePath())
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (inside.size() != 1)
            continue;
        const QFileInfo& file = inside.first();
        if (file.isSymLink() || !file.isFile() || file.ownerId() != me || file.size() != png.size())
            continue;
        QFile buffer(file.filePath());
        // Another copy of ours that still serves holds a different picture, or an older one.
        if (!buffer.open(QIODevice::ReadOnly) || buffer.readAll() != png)
            continue;
        buffer.close();
        if (!buffer.remove() || !root.rmdir(dir.fileName()))
            logLine(QStringLiteral("Could not remove the copy of the screenshot that wl-copy left in ") +
                    dir.filePath());
    }
}

void WlCopyClipboard::setPng(const QByteArray& png) {
    m_x11.setPng(png);
    const QString program =
        m_program.contains(QLatin1Char('/')) ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        if (!std::exchange(m_toldMissing, true))
            logLine(QStringLiteral("Copied screenshots reach only X11 programs in this Wayland session: "
                                   "install wl-clipboard (wl-copy) for the others"));
        return;
    }
    m_toldMissing = false;
    // Not waited for: the picture is written as the process takes it, and its end is only
    // looked at to tell a failure.
    auto* copy = new QProcess;
    copy->setProgram(program);
    copy->setArguments({QStringLiteral("--type"), QStringLiteral("image/png")});
    // Its copy that serves the clipboard outlives it and must not hold our output open.
    copy->setStandardOutputFile(QProcess::nullDevice());
    copy->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(copy, &QProcess::errorOccurred, copy, [copy](QProcess::ProcessError error) {
        if (error == QProcess::Timedout)
            return;
        logLine(QStringLiteral("Failed to copy the screenshot for Wayland programs: ") + copy->errorString());
        if (copy->state() == QProcess::NotRunning)
            copy->deleteLater();
    });
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QObject::connect(copy, &QProcess::finished, copy,
                     [copy, png, started, root = m_bufferRoot](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) {
                             logLine(
                                 QStringLiteral("Failed to copy the screenshot for Wayland programs: wl-copy "
                                                "ended with %1")
                                     .arg(code));
                             removeLeftBuffer(root, png, started);
                         }
                         copy->deleteLater();
                     });
    // wl-copy reads the picture, forks the copy that serves it and exits at once; one that hangs
    // is ended rather than left behind.
    QTimer::singleShot(hangTimeoutMs, copy, [copy] { copy->kill(); });
    copy->start();
    copy->write(png);
    copy->closeWriteChannel();
}

} // namespace inkvale
