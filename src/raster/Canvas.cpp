// The canvas's pen position and its lines.
#include "raster/PixelOps.h"

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace raster {

using detail::ClampCoordinate;

namespace {

// i-th of n steps along d, halves rounded away from the start.
int Along(int i, int d, int n)
{
    if (n == 0)
        return 0;
    const int m = int((2 * std::int64_t(i) * std::abs(d) + n) / (2 * std::int64_t(n)));
    return d < 0 ? -m : m;
}

// Visits the points of the line from (x0, y0) towards (x1, y1), the end point
// only when asked, skipping the steps whose major coordinate lies outside
// `area` so that a long line off the surface costs nothing. The index counts
// from the start point, for the pen style.
template <typename Visit> void WalkLine(int x0, int y0, int x1, int y1, bool withEnd, const QRect& area, Visit visit)
{
    const int dx = x1 - x0, dy = y1 - y0;
    const int n = std::max(std::abs(dx), std::abs(dy));
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int start = xMajor ? x0 : y0;
    const int lo = xMajor ? area.left() : area.top();
    const int hi = xMajor ? area.right() : area.bottom();
    int first = 0, last = withEnd ? n : n - 1;
    if ((xMajor ? dx : dy) >= 0) {
        first = std::max(first, lo - start);
        last = std::min(last, hi - start);
    } else {
        first = std::max(first, start - hi);
        last = std::min(last, start - lo);
    }
    for (int i = first; i <= last; ++i)
        visit(x0 + Along(i, dx, n), y0 + Along(i, dy, n), i);
}

// A wide line: the round pen tip (the ellipse of a width × width box) swept
// from one end to the other, both ends included; every pixel is drawn once,
// so not-xor strokes can be undone by drawing them again.
void StrokeWide(QImage& image, int x0, int y0, int x1, int y1, int width, QRgb ink, PenMode mode)
{
    const int lead = width / 2;
    const QRect bounds = QRect(QPoint(std::min(x0, x1) - lead, std::min(y0, y1) - lead),
        QPoint(std::max(x0, x1) + width, std::max(y0, y1) + width))
                             .intersected(image.rect());
    if (bounds.isEmpty())
        return;
    std::vector<int> insets(static_cast<std::size_t>(width));
    for (int r = 0; r < width; ++r)
        insets[std::size_t(r)] = detail::RowInset(r, width, width, width, width);
    std::vector<std::uint8_t> covered(std::size_t(bounds.width()) * std::size_t(bounds.height()));
    const auto mark = [&](int cx, int cy, int) {
        for (int r = 0; r < width; ++r) {
            const int y = cy - lead + r;
            if (y < bounds.top() || y > bounds.bottom())
                continue;
            const int from = std::max(cx - lead + insets[std::size_t(r)], bounds.left());
            const int to = std::min(cx - lead + width - 1 - insets[std::size_t(r)], bounds.right());
            for (int x = from; x <= to; ++x)
                covered[std::size_t(y - bounds.top()) * std::size_t(bounds.width()) + std::size_t(x - bounds.left())] =
                    1;
        }
    };
    WalkLine(x0, y0, x1, y1, true, bounds.adjusted(-width, -width, width, width), mark);
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            if (covered[std::size_t(y - bounds.top()) * std::size_t(bounds.width()) + std::size_t(x - bounds.left())])
                detail::Put(image, x, y, ink, mode);
}

}  // namespace

Canvas::Canvas(QImage& image) : image_(&image) {}

void Canvas::MoveTo(int x, int y)
{
    penX_ = ClampCoordinate(x);
    penY_ = ClampCoordinate(y);
}

void Canvas::LineTo(int x, int y)
{
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    QImage& target = *image_;
    detail::EnsureWritable(target);
    const QRgb ink = pen.color.rgb();
    const int width = detail::DrawnWidth(pen);
    if (width == 1) {
        WalkLine(penX_, penY_, x, y, false, target.rect(), [&](int px, int py, int index) {
            if (detail::StyleInks(pen.style, index))
                detail::Put(target, px, py, ink, pen.mode);
        });
    } else if (x != penX_ || y != penY_) {
        StrokeWide(target, penX_, penY_, x, y, width, ink, pen.mode);
    }
    penX_ = x;
    penY_ = y;
}

}  // namespace raster
