#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <memory>

namespace inkvale {

// Far beyond any screen; only there to keep the arithmetic finite. A blur this wide has long
// spread a region into near transparency.
inline constexpr double maxBlurSigmaPixels = 65536.0;

// The Gaussian blur of a whole desktop image (premultiplied ARGB), computed only for the parts
// asked for. Beyond the image's edges counts as transparent for the blur, but the result is then
// weighed by what the image covered: near an edge it is the blur of the pixels on screen, as
// opaque as they are. A region at the screen's edge must hide what it covers as well as anywhere
// else; left translucent there, it let the desktop beneath show through at half strength. A part comes out
// exactly as it would from one blur of the whole image, so parts computed apart meet without a seam. A wide
// blur runs on a copy reduced by a whole factor (anchored at the image's origin) and is stretched back, so
// its cost does not grow with the sigma.
class DesktopAreaBlur {
public:
    // Prepares the parts inside `area` (pixels, within the image); sigma in the image's pixels.
    DesktopAreaBlur(const QImage& desktop, const QRect& area, double sigma);
    ~DesktopAreaBlur();

    // The blurred pixels of `tile`, a rectangle inside the prepared area.
    QImage part(const QRect& tile) const;

private:
    struct Reduced;
    QImage m_desktop;
    double m_sigma;
    std::shared_ptr<const Reduced> m_reduced;
};

// The blurred pixels of one area of the desktop image.
QImage blurredDesktopArea(const QImage& desktop, const QRect& area, double sigma);

// `area` cut into tiles of at most side by side pixels on a grid anchored at its top-left.
QList<QRect> blurTilesOf(const QRect& area, int side);

} // namespace inkvale
