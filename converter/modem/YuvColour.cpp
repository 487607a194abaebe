#include "modem/YuvColour.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

int Channel(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

}  // namespace

Yuv RgbToYuv(QRgb rgb)
{
    const double r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    return {16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255, 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255,
        128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255};
}

QRgb YuvToRgb(const Yuv& c)
{
    const double y = 255.0 / 219 * (c.y - 16);
    const double ry = 255.0 / 224 * (c.ry - 128);
    const double by = 255.0 / 224 * (c.by - 128);
    // Kr = 0.299, Kb = 0.114.
    return qRgb(Channel(y + 1.402 * ry), Channel(y - 0.344136 * by - 0.714136 * ry), Channel(y + 1.772 * by));
}

}  // namespace kt9
