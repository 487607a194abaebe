#include "raster/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace raster::detail {

namespace {

// Row ey of a cw × ch ellipse through the pixel centres at its box edges:
// pixel x is inside when (2x - (cw-1))² ch² + (2ey - (ch-1))² cw² <= cw² ch².
int EllipseInset(int ey, int cw, int ch)
{
    const int centre = (cw - 1) / 2;
    if (2 * ey == ch - 1 || 2 * ey == ch || 2 * ey + 2 == ch)
        return 0;  // the middle row(s) always span the whole width
    const std::int64_t w = cw, h = ch;
    const std::int64_t dy = 2 * ey - (h - 1);
    const std::int64_t room = w * w * h * h - dy * dy * w * w;
    const auto inside = [&](int x) {
        const std::int64_t dx = 2 * std::int64_t(x) - (w - 1);
        return dx * dx * h * h <= room;
    };
    // Start near the answer and walk to it; the test is monotone in x.
    const double half = double(cw) * std::sqrt(std::max(0.0, 1.0 - double(dy * dy) / double(h * h)));
    int x = std::clamp(int(std::floor((double(cw - 1) - half) / 2.0)), 0, centre);
    while (x < centre && !inside(x))
        ++x;
    while (x > 0 && inside(x - 1))
        --x;
    return x;
}

}  // namespace

int RowInset(int row, int width, int height, int cornerWidth, int cornerHeight)
{
    const int cw = std::min(cornerWidth, width);
    const int ch = std::min(cornerHeight, height);
    if (cw < 2 || ch < 2)
        return 0;
    // The top half of the corner ellipse rounds the top rows, its bottom half
    // the bottom rows; rows in between are straight sides.
    if (row < ch / 2)
        return EllipseInset(row, cw, ch);
    if (row >= height - ch / 2)
        return EllipseInset(row - (height - ch), cw, ch);
    return 0;
}

}  // namespace raster::detail
