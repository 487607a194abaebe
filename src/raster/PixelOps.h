// Writing pixels with a pen mode, shared by the primitives. Internal to the
// drawing module.
#pragma once

#include "raster/Raster.h"
#include "raster/Shapes.h"

#include <QImage>
#include <QRgb>

#include <algorithm>

namespace raster::detail {

// Every primitive writes 32-bit pixels; other formats are converted once.
void EnsureWritable(QImage& image);

inline QRgb Combine(QRgb ink, QRgb old, PenMode mode)
{
    if (mode == PenMode::Copy)
        return ink | 0xFF000000u;
    return ~(ink ^ old) | 0xFF000000u;
}

// Clipped: points outside the image are skipped.
inline void Put(QImage& image, int x, int y, QRgb ink, PenMode mode)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    QRgb& pixel = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
    pixel = Combine(ink, pixel, mode);
}

// Pixels x0..x1 of row y (both inclusive), clipped.
void PutSpan(QImage& image, int y, int x0, int x1, QRgb ink, PenMode mode);

// Wider pens are drawn this wide, which bounds the work of one stroke.
inline constexpr int kPenWidthLimit = 256;

// Styled pens are always 1 pixel wide; width 0 draws like width 1.
int DrawnWidth(const Pen& pen);

// Whether the pen inks the index-th pixel along its path: dashes 18 on and
// 6 off, dots 3 on and 3 off, as the window system's cosmetic pens.
bool StyleInks(PenStyle style, int index);

inline int ClampCoordinate(int value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

}  // namespace raster::detail
