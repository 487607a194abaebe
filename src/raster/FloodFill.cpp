// Surface flood fill without recursion: a stack of row runs, so a fill of a
// whole large field needs no deep call stack.
#include "raster/PixelOps.h"

#include <cstdint>
#include <vector>

namespace raster {

namespace {

struct Run {
    int y, x0, x1;
};

}  // namespace

void Canvas::FloodFill(int x, int y)
{
    QImage& target = *image_;
    if (brush.hollow || !target.valid(x, y))
        return;
    detail::EnsureWritable(target);
    const int width = target.width();
    const int height = target.height();
    const auto colourAt = [&](int px, int py) {
        return reinterpret_cast<const QRgb*>(target.constScanLine(py))[px] & 0x00FFFFFFu;
    };
    const QRgb fill = brush.color.rgb();
    const QRgb wanted = colourAt(x, y);
    if (wanted == (fill & 0x00FFFFFFu))
        return;

    // Find the whole area first, then paint it: the pen mode may leave a
    // painted pixel in the wanted colour, which must not be entered again.
    std::vector<std::uint8_t> seen(std::size_t(width) * std::size_t(height));
    const auto open = [&](int px, int py) {
        return !seen[std::size_t(py) * std::size_t(width) + std::size_t(px)] && colourAt(px, py) == wanted;
    };
    std::vector<Run> area;
    std::vector<QPoint> seeds{{x, y}};
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        const int sy = seed.y();
        if (!open(seed.x(), sy))
            continue;
        int x0 = seed.x(), x1 = seed.x();
        while (x0 > 0 && open(x0 - 1, sy))
            --x0;
        while (x1 < width - 1 && open(x1 + 1, sy))
            ++x1;
        for (int px = x0; px <= x1; ++px)
            seen[std::size_t(sy) * std::size_t(width) + std::size_t(px)] = 1;
        area.push_back({sy, x0, x1});
        // One seed per run of open pixels above and below.
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            for (int px = x0; px <= x1; ++px)
                if (open(px, ny) && (px == x0 || !open(px - 1, ny)))
                    seeds.emplace_back(px, ny);
        }
    }
    for (const Run& run : area)
        detail::PutSpan(target, run.y, run.x0, run.x1, fill, pen.mode);
}

}  // namespace raster
