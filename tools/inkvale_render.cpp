// inkvale-render: draws a saved drawing into a PNG picture, through the program's own content
// loader and compositor, so the picture shows exactly what the overlay would.
#include "render_command.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "models/content_file.h"
#include "models/settings.h"
#include "render/annotation_compositor.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>
#include <exception>
#include <optional>

namespace inkvale {

namespace {

const QString loadError = QStringLiteral("Error loading drawing content: ");
const QString backgroundError = QStringLiteral("Error reading background image: ");
const QString renderError = QStringLiteral("Error rendering picture: ");
const QString writeError = QStringLiteral("Error writing picture: ");

void printTo(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

std::optional<QImage> readBackground(const QString& path) {
    // Qt refuses to decode more than 128 MB by default, which an 8K desktop already is; allow
    // what our own limit allows (the largest picture at 4 bytes a pixel, in MiB). Anything wider
    // or taller is refused below before it is decoded.
    QImageReader::setAllocationLimit(int(qint64(maxRenderSide) * maxRenderSide * 4 / (1024 * 1024)));
    QImageReader reader(path);
    const auto tooLarge = [](QSize size) {
        return size.width() > maxRenderSide || size.height() > maxRenderSide;
    };
    // Checked before decoding when the header tells, so a huge picture is never unpacked.
    if (reader.size().isValid() && tooLarge(reader.size())) {
        logLine(backgroundError + path + QStringLiteral(": larger than %1 pixels a side").arg(maxRenderSide));
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        logLine(backgroundError + path + QStringLiteral(": ") + reader.errorString());
        return std::nullopt;
    }
    if (tooLarge(image.size())) {
        logLine(backgroundError + path + QStringLiteral(": larger than %1 pixels a side").arg(maxRenderSide));
        return std::nullopt;
    }
    return image;
}

int render(const RenderOptions& options) {
    SavedContent content;
    try {
        content = ContentFile::readFile(options.contentPath, QDateTime::currentMSecsSinceEpoch());
    } catch (const std::exception& e) {
        // The same line, and the same all-or-nothing rule, as the overlay's own load.
        logLine(loadError + QString::fromUtf8(e.what()));
        return 1;
    }

    QImage desktop;
    if (options.backgroundPath) {
        std::optional<QImage> background = readBackground(*options.backgroundPath);
        if (!background)
            return 1;
        desktop = std::move(*background);
        // In place, in the format the compositor paints in: one full copy fewer at large sizes.
        desktop.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else {
        const QSize size = options.size.value_or(defaultRenderSize);
        desktop = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (desktop.isNull()) {
            logLine(renderError +
                    QStringLiteral("not enough memory for %1x%2").arg(size.width()).arg(size.height()));
            return 1;
        }
        // A drawing made on the whiteboard was seen on the board, never on the desktop: it is
        // drawn on it, opaque as the overlay paints it, over the whole picture (the file does
        // not say which displays the board covered).
        if (content.whiteboardMode == QJsonValue(true))
            desktop.fill(
                QColor::fromRgb(options.whiteboardColor.value_or(defaultWhiteboardColor) | 0xFF000000u));
        else
            desktop.fill(Qt::transparent);
    }
    // A background is a capture in device pixels; its own pixel size is the logical size unless
    // --size says the displays were scaled.
    const QSize logicalSize = options.size.value_or(desktop.size());

    AnnotationSnapshot annotations;
    annotations.strokes = std::move(content.strokes);
    annotations.textElements = std::move(content.textElements);
    annotations.blurRegions = std::move(content.blurRegions);
    const QImage picture = compositeAnnotationsOnDesktop(desktop, annotations, QSizeF(logicalSize));
    desktop = QImage();

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(picture)) {
            logLine(writeError + options.outputPath + QStringLiteral(": ") + writer.errorString());
            return 1;
        }
    }
    // Written beside the target and renamed over it: a failure never leaves half a picture.
    if (const std::optional<QString> error = writeFileAtomically(options.outputPath, png)) {
        logLine(writeError + options.outputPath + QStringLiteral(": ") + *error);
        return 1;
    }
    return 0;
}

} // namespace

} // namespace inkvale

int main(int argc, char** argv) {
    using namespace inkvale;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));

    const RenderArguments parsed = parseRenderArguments(arguments);
    switch (parsed.kind) {
    case RenderArguments::Kind::help:
        printTo(stdout, renderHelpText());
        return 0;
    case RenderArguments::Kind::usageError:
        printTo(stderr, QStringLiteral("inkvale-render: %1\n%2\n").arg(parsed.problem, renderUsageLine()));
        return 2;
    case RenderArguments::Kind::render:
        break;
    }

    // A picture needs no display, and a platform named for the session (xcb, wayland) would
    // abort the tool where there is none (over ssh, from cron): always draw off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options (-platform, -reverse, ...) out of the arguments it is handed; it
    // gets only the program's name, so every argument keeps the meaning parsed above.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    try {
        return render(parsed.options);
    } catch (const std::exception& e) {
        logLine(renderError + QString::fromUtf8(e.what()));
        return 1;
    }
}
