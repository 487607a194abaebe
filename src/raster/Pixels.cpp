#include "raster/PixelOps.h"

namespace raster {

void SetPixel(QImage& image, int x, int y, const QColor& color)
{
    detail::EnsureWritable(image);
    detail::Put(image, x, y, color.rgb(), PenMode::Copy);
}

std::optional<QColor> GetPixel(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return std::nullopt;
    return QColor(image.pixel(x, y));
}

}  // namespace raster
