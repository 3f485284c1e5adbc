/*
 * Turns the command line into a result value without touching any file or printing anything.
 * parseRenderArguments first looks for a help request, then walks the arguments once, holding the
 * raw text of each, and converts the size and colour only when both required names are present.
 * The two converters return nothing for bad text, and the parser turns that into a usage error for
 * the caller to print. The usage and help texts are built here too, so the stated side limit
 * follows the constant that the size check uses.
 */
#include "render_command.h"

#include <QRegularExpression>

namespace inkvale {

namespace {

RenderArguments usageError(const QString& problem) {
    RenderArguments out;
    out.kind = RenderArguments::Kind::usageError;
    out.problem = problem;
    return out;
}

} // namespace

std::optional<QSize> parseRenderSize(const QString& text) {
    // Nine digits at most, so the number always fits an int before the range check.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})x([0-9]{1,9})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern leaves only digits, so toInt cannot fail here. Leading zeros are accepted, so
    // "0800x600" gives 800 by 600, while "0x600" matches the pattern and is refused by the range
    // check.
    const int width = m.captured(1).toInt();
    const int height = m.captured(2).toInt();
    if (width < 1 || height < 1 || width > maxRenderSide || height > maxRenderSide)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<QRgb> parseRenderColor(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Six hex digits fill the low 24 bits, leaving the top byte free for full alpha: "#102030"
    // becomes 0xFF102030.
    return 0xFF000000u | m.captured(1).toUInt(nullptr, 16);
}

RenderArguments parseRenderArguments(const QStringList& arguments) {
    // A separate pass, so help wins over mistakes elsewhere, and even in a value's place: "-o
    // --help" asks for help.
    for (const QString& arg : arguments) {
        if (arg == QStringLiteral("--"))
            break;
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            RenderArguments out;
            out.kind = RenderArguments::Kind::help;
            return out;
        }
    }
    // An optional that is set also marks its option as already given, which is how repeats are
    // caught.
    std::optional<QString> content, output, background, sizeText, whiteboardText;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Stays null for a file name; otherwise it points at the variable that the next argument
        // fills.
        std::optional<QString>* slot = nullptr;
        if (!optionsEnded && arg == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg == QStringLiteral("-o"))
            slot = &output;
        else if (!optionsEnded && arg == QStringLiteral("--background"))
            slot = &background;
        else if (!optionsEnded && arg == QStringLiteral("--size"))
            slot = &sizeText;
        else if (!optionsEnded && arg == QStringLiteral("--whiteboard-color"))
            slot = &whiteboardText;
        else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("unknown option %1").arg(arg));

        // A lone "-" and an empty argument also arrive here: the first is taken as a file name,
        // the second is refused.
        if (!slot) {
            if (content)
                return usageError(QStringLiteral("more than one content file (%1)").arg(arg));
            if (arg.isEmpty())
                return usageError(QStringLiteral("the content file name is empty"));
            content = arg;
            continue;
        }
        if (*slot)
            return usageError(QStringLiteral("%1 given twice").arg(arg));
        // The value is taken as it stands, even with a leading dash: "-o -x.png" writes to
        // "-x.png". The increment below keeps it from being read again as an argument.
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            return usageError(QStringLiteral("%1 needs a value").arg(arg));
        *slot = arguments[++i];
    }
    if (!content)
        return usageError(QStringLiteral("missing the content file"));
    if (!output)
        return usageError(QStringLiteral("missing -o OUT.png"));

    RenderArguments out;
    out.kind = RenderArguments::Kind::render;
    out.options.contentPath = *content;
    out.options.outputPath = *output;
    out.options.backgroundPath = background;
    // A failed parse must end in an error, because an empty size means "not given" and would
    // silently select the default. The user's text goes in last, so a "%1" inside it is not
    // replaced.
    if (sizeText) {
        out.options.size = parseRenderSize(*sizeText);
        if (!out.options.size)
            return usageError(QStringLiteral("--size must be WIDTHxHEIGHT, each side from 1 to %1, not %2")
                                  .arg(maxRenderSide)
                                  .arg(*sizeText));
    }
    if (whiteboardText) {
        out.options.whiteboardColor = parseRenderColor(*whiteboardText);
        if (!out.options.whiteboardColor)
            return usageError(
                QStringLiteral("--whiteboard-color must be #RRGGBB, not %1").arg(*whiteboardText));
    }
    return out;
}

QString renderUsageLine() {
    return QStringLiteral(
        "Usage: inkvale-render CONTENT.json -o OUT.png [--background DESKTOP.png] [--size WIDTHxHEIGHT] "
        "[--whiteboard-color #RRGGBB]");
}

QString renderHelpText() {
    // The arg call applies to the literal alone, not to the joined text. The literal ends with its
    // own newline, unlike the usage line.
    return renderUsageLine() + QStringLiteral(R"(

Draws a saved drawing (privacy regions, strokes, texts) into a PNG picture.

  CONTENT.json            a drawing saved by Inkvale (drawing_content.json)
  -o OUT.png              the picture to write; it is replaced whole or not at all
  --background DESKTOP.png
                          the desktop to draw onto; the picture has its size
  --size WIDTHxHEIGHT     the desktop's size in logical pixels (default: the
                          background's size in pixels, or 1920x1080 without one);
                          each side from 1 to %1
  --whiteboard-color #RRGGBB
                          the board under a drawing saved in whiteboard mode
                          (default #FAFAFA, the overlay's); without --background
                          such a drawing is drawn on the board, other drawings on
                          transparency
  --help                  this text

Exit status: 0 done, 1 the drawing, background or picture could not be read or
written, 2 bad arguments.
)")
                                   .arg(maxRenderSide);
}

} // namespace inkvale
