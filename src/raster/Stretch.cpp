// Nearest-neighbour stretching: every target pixel takes the source pixel
// under its centre, so rows and columns are repeated or dropped, never
// blended. Enlarging by 1.5 repeats every odd row, as rows drawn one by one
// at that scale do.
#include "raster/PixelOps.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace raster {

namespace {

// Source index under the centre of target index t of a span of n that maps
// onto a source span of m.
int SourceIndex(int t, int n, int m) { return int((2 * std::int64_t(t) + 1) * m / (2 * std::int64_t(n))); }

}  // namespace

void StretchCopy(const QImage& source, const QRect& sourceRect, QImage& target, const QRect& targetRect)
{
    if (source.isNull() || sourceRect.isEmpty() || targetRect.isEmpty())
        return;
    detail::EnsureWritable(target);
    const QRect visible = targetRect.intersected(target.rect());
    if (visible.isEmpty())
        return;
    const QImage pixels = source.format() == target.format() ? source : source.convertToFormat(target.format());

    // Columns whose source lies outside the source image stay as they are;
    // the mapping is monotone, so the others form one run.
    int first = visible.right() + 1, last = visible.left() - 1;
    std::vector<int> columns(std::size_t(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x) {
        const int sx = sourceRect.left() + SourceIndex(x - targetRect.left(), targetRect.width(), sourceRect.width());
        columns[std::size_t(x - visible.left())] = sx;
        if (sx >= 0 && sx < pixels.width()) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    if (first > last)
        return;
    int previousSource = -1;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = sourceRect.top() + SourceIndex(y - targetRect.top(), targetRect.height(), sourceRect.height());
        if (sy < 0 || sy >= pixels.height())
            continue;
        QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        if (sy == previousSource) {
            // A repeated row: copy the run just made.
            const QRgb* above = reinterpret_cast<const QRgb*>(target.constScanLine(y - 1));
            std::copy(above + first, above + last + 1, to + first);
            continue;
        }
        const QRgb* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(sy));
        for (int x = first; x <= last; ++x)
            to[x] = from[columns[std::size_t(x - visible.left())]];
        previousSource = sy;
    }
}

void StretchCopy(const QImage& source, QImage& target) { StretchCopy(source, source.rect(), target, target.rect()); }

}  // namespace raster
