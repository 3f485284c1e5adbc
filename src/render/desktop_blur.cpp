#include "render/desktop_blur.h"

#include "render/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace inkvale {

QList<QRect> blurTilesOf(const QRect& area, int side) {
    QList<QRect> tiles;
    for (int y = area.top(); y <= area.bottom(); y += side) {
        for (int x = area.left(); x <= area.right(); x += side)
            tiles.append(QRect(x, y, side, side) & area);
    }
    return tiles;
}

namespace {

// Up to this sigma (in image pixels) a region is blurred at full resolution. A wider blur keeps
// no detail finer than a few pixels, so it runs on a copy reduced by a whole factor and is
// stretched back: that looks the same, and the cost no longer grows with the sigma.
constexpr double fullResolutionSigma = 8.0;
// The reduced copy is blurred with a sigma of at least this many of its own pixels.
constexpr double reducedCopySigma = 4.0;
// Blurs run over tiles of at most this side, so their working buffers stay small on any image.
constexpr int workTileSide = 512;

// How far the blur of a sigma reaches: beyond three sigmas a pixel no longer counts, and the
// blur itself stops there.
int blurReach(double sigma) {
    return static_cast<int>(std::ceil(3 * sigma)) + 1;
}

void copyInto(QImage& target, const QImage& part, QPoint at) {
    const size_t rowBytes = static_cast<size_t>(part.width()) * sizeof(QRgb);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(target.scanLine(at.y() + y) + static_cast<size_t>(at.x()) * sizeof(QRgb),
                    part.constScanLine(y), rowBytes);
}

// The blur of `image` inside `area`, exactly as one blur of the whole image gives it: only the
// blur's reach around the area is read, and beyond the image's edges counts as transparent
// either way.
QImage blurredArea(const QImage& image, const QRect& area, double sigma) {
    const int reach = blurReach(sigma);
    const QRect source = area.adjusted(-reach, -reach, reach, reach) & image.rect();
    return gaussianBlurred(image.copy(source), sigma).copy(area.translated(-source.topLeft()));
}

QImage blurredInTiles(const QImage& image, double sigma) {
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (const QRect& tile : blurTilesOf(image.rect(), workTileSide))
        copyInto(out, blurredArea(image, tile, sigma), tile.topLeft());
    return out;
}

// The image reduced by `factor`: each pixel is the mean of a factor-by-factor block on a grid
// anchored at the image's origin, so every reduction of the same image agrees. Pixels of a block
// that lie beyond the image count as transparent, as they do for the blur. `blocks` is in
// block units.
QImage reducedBlocks(const QImage& image, int factor, const QRect& blocks) {
    QImage out(blocks.size(), QImage::Format_ARGB32_Premultiplied);
    const double perBlock = double(factor) * factor;
    std::vector<quint64> sums(static_cast<size_t>(blocks.width()) * 4);
    const int xFrom = std::max(0, blocks.left() * factor);
    const int xTo = std::min(image.width(), (blocks.right() + 1) * factor);
    for (int by = 0; by < blocks.height(); ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        const int yFrom = std::max(0, (blocks.top() + by) * factor);
        const int yTo = std::min(image.height(), (blocks.top() + by + 1) * factor);
        for (int y = yFrom; y < yTo; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = xFrom; x < xTo; ++x) {
                quint64* sum = &sums[static_cast<size_t>(x / factor - blocks.left()) * 4];
                const QRgb px = row[x];
                sum[0] += qRed(px);
                sum[1] += qGreen(px);
                sum[2] += qBlue(px);
                sum[3] += qAlpha(px);
            }
        }
        auto* outRow = reinterpret_cast<QRgb*>(out.scanLine(by));
        for (int bx = 0; bx < blocks.width(); ++bx) {
            const quint64* sum = &sums[static_cast<size_t>(bx) * 4];
            const auto mean = [&](int c) { return static_cast<int>(std::lround(double(sum[c]) / perBlock)); };
            outRow[bx] = qRgba(mean(0), mean(1), mean(2), mean(3));
        }
    }
    return out;
}

// Where each image pixel falls between the centres of two reduced pixels.
struct Lerp {
    int from = 0;
    int to = 0;
    float t = 0;
};

std::vector<Lerp> lerpsAlong(int start, int count, int factor, int reducedStart, int reducedCount) {
    std::vector<Lerp> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double u = (start + i + 0.5) / factor - 0.5 - reducedStart;
        const double lower = std::floor(u);
        const int from = static_cast<int>(lower);
        out[i] = {std::clamp(from, 0, reducedCount - 1), std::clamp(from + 1, 0, reducedCount - 1),
                  static_cast<float>(u - lower)};
    }
    return out;
}

// A blur of a reduced copy of the desktop, ready to be stretched back over any part of it.
struct ReducedBlur {
    int factor = 1;
    QPoint origin; // in reduced pixels
    QImage image;

    // The blur over `area` (image pixels), interpolated bilinearly between reduced pixels.
    QImage enlarged(const QRect& area) const {
        QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
        const std::vector<Lerp> xs = lerpsAlong(area.left(), area.width(), factor, origin.x(), image.width());
        const std::vector<Lerp> ys =
            lerpsAlong(area.top(), area.height(), factor, origin.y(), image.height());
        for (int y = 0; y < area.height(); ++y) {
            const auto* upper = reinterpret_cast<const QRgb*>(image.constScanLine(ys[y].from));
            const auto* lower = reinterpret_cast<const QRgb*>(image.constScanLine(ys[y].to));
            const float ty = ys[y].t;
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                const Lerp& lx = xs[x];
                const QRgb a = upper[lx.from], b = upper[lx.to], c = lower[lx.from], d = lower[lx.to];
                const auto mix = [&](int shift) {
                    const auto ch = [shift](QRgb p) { return static_cast<float>((p >> shift) & 0xff); };
                    const float top = ch(a) + (ch(b) - ch(a)) * lx.t;
                    const float bottom = ch(c) + (ch(d) - ch(c)) * lx.t;
                    return std::clamp(static_cast<int>(std::lround(top + (bottom - top) * ty)), 0, 255);
                };
                const int alpha = mix(24);
                row[x] =
                    qRgba(std::min(mix(16), alpha), std::min(mix(8), alpha), std::min(mix(0), alpha), alpha);
            }
        }
        return out;
    }
};

// Reduces the part of the desktop that a blur of `pixels` reads and blurs it. The reduction and
// the stretch back each widen the blur a little (a block of the factor, a tent of twice the
// factor), so the reduced copy's sigma is taken down to keep the total variance at sigma².
ReducedBlur reducedBlur(const QImage& desktop, const QRect& pixels, double sigma) {
    ReducedBlur blur;
    const int k = static_cast<int>(std::floor(sigma / reducedCopySigma));
    blur.factor = k;
    const double kk = double(k) * k;
    const double widening = (kk - 1) / 12 + kk / 6;
    const double reducedSigma = std::sqrt(std::max(0.0, sigma * sigma - widening) / kk);
    const int margin = (blurReach(reducedSigma) + 2) * k;
    const QRect read = pixels.adjusted(-margin, -margin, margin, margin) & desktop.rect();
    // One block more on every side: where that lies past the image, the blur fades into it as
    // it does at full resolution, and the stretch back never has to hold an edge value.
    const QRect blocks(QPoint(read.left() / k - 1, read.top() / k - 1),
                       QPoint(read.right() / k + 1, read.bottom() / k + 1));
    blur.origin = blocks.topLeft();
    blur.image = blurredInTiles(reducedBlocks(desktop, k, blocks), reducedSigma);
    return blur;
}

// Each blurred pixel divided by the share of its kernel that fell on the image. The desktop
// is opaque, so that share is the pixel's alpha: dividing by it gives the blur of the pixels that
// are there, opaque, where the kernel reached past the image's edge.
QImage weighedByCoverage(QImage blurred) {
    for (int y = 0; y < blurred.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(blurred.scanLine(y));
        for (int x = 0; x < blurred.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 255 || a == 0)
                continue;
            const auto up = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
            row[x] = qRgba(up(qRed(row[x])), up(qGreen(row[x])), up(qBlue(row[x])), 255);
        }
    }
    return blurred;
}

} // namespace

struct DesktopAreaBlur::Reduced : ReducedBlur {};

DesktopAreaBlur::DesktopAreaBlur(const QImage& desktop, const QRect& area, double sigma)
    : m_desktop(desktop), m_sigma(sigma) {
    if (sigma > fullResolutionSigma)
        m_reduced = std::make_shared<const Reduced>(Reduced{reducedBlur(desktop, area, sigma)});
}

DesktopAreaBlur::~DesktopAreaBlur() = default;

QImage DesktopAreaBlur::part(const QRect& tile) const {
    if (m_reduced)
        return weighedByCoverage(m_reduced->enlarged(tile));
    if (m_sigma > 0)
        return weighedByCoverage(blurredArea(m_desktop, tile, m_sigma));
    // No blur asked for (or no number at all): the desktop as it is.
    return m_desktop.copy(tile);
}

QImage blurredDesktopArea(const QImage& desktop, const QRect& area, double sigma) {
    return DesktopAreaBlur(desktop, area, sigma).part(area);
}

} // namespace inkvale
