#pragma once

#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace inkvale {

// The largest picture inkvale-render makes, per side: beyond any desktop, and 16384 by 16384
// is already a 1 GiB image in memory. Larger sizes and backgrounds are refused.
inline constexpr int maxRenderSide = 16384;
// The logical desktop size (and picture size) when neither --size nor a background says.
inline constexpr QSize defaultRenderSize(1920, 1080);

// What one run of inkvale-render does. Paths are file names as given, never interpreted.
struct RenderOptions {
    QString contentPath;
    QString outputPath;
    std::optional<QString> backgroundPath;
    std::optional<QSize> size;
    // The board a drawing saved in whiteboard mode is drawn on when there is no background;
    // none: the overlay's default board.
    std::optional<QRgb> whiteboardColor;
};

struct RenderArguments {
    enum class Kind { render, help, usageError };
    Kind kind = Kind::usageError;
    RenderOptions options; // for render
    QString problem;       // for usageError: what is wrong, in a few words
};

// Reads the arguments after the program name. "--help" (or "-h") before any "--" asks for
// help; "--" ends the options, so a file name may begin with "-".
RenderArguments parseRenderArguments(const QStringList& arguments);

// "WIDTHxHEIGHT" in decimal digits, each side from 1 to maxRenderSide; none otherwise.
std::optional<QSize> parseRenderSize(const QString& text);

// "#RRGGBB" in hexadecimal digits, as an opaque colour; none otherwise.
std::optional<QRgb> parseRenderColor(const QString& text);

// The one-line synopsis, and the longer text that --help prints.
QString renderUsageLine();
QString renderHelpText();

} // namespace inkvale
