#pragma once
// The colour conversion of the luminance and colour-difference modes: ITU-R BT.601
// in studio range (Y 16..235, R-Y and B-Y 16..240 around 128), values 0..255.

#include <QColor>

namespace kt9 {

struct Yuv {
    double y;
    double ry;  // R-Y (Cr)
    double by;  // B-Y (Cb)
};

Yuv RgbToYuv(QRgb rgb);
// Rounded and clamped to 0..255 per colour.
QRgb YuvToRgb(const Yuv& yuv);

}  // namespace kt9
