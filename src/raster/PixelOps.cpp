#include "raster/PixelOps.h"

#include <algorithm>

namespace raster::detail {

void EnsureWritable(QImage& image)
{
    if (!image.isNull() && image.depth() != 32)
        image.convertTo(QImage::Format_RGB32);
}

void PutSpan(QImage& image, int y, int x0, int x1, QRgb ink, PenMode mode)
{
    if (y < 0 || y >= image.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width() - 1);
    if (x0 > x1)
        return;
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = x0; x <= x1; ++x)
        row[x] = Combine(ink, row[x], mode);
}

int DrawnWidth(const Pen& pen) { return pen.style == PenStyle::Solid ? std::clamp(pen.width, 1, kPenWidthLimit) : 1; }

bool StyleInks(PenStyle style, int index)
{
    switch (style) {
    case PenStyle::Dash:
        return index % 24 < 18;
    case PenStyle::Dot:
        return index % 6 < 3;
    case PenStyle::Solid:
        break;
    }
    return true;
}

}  // namespace raster::detail
