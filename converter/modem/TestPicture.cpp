#include "modem/TestPicture.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// 0 below edge - width / 2, 1 above edge + width / 2, smooth in between.
double Soft(double x, double edge, double width)
{
    const double t = std::clamp((x - edge) / width + 0.5, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace

// A landscape at dusk: a sky from deep blue to warm orange, a soft sun with its
// glow, two rolling hills, a lake that mirrors the sky, and a few soft bushes.
// Every edge is blurred over eight pixels or more.
QImage TestPicture()
{
    constexpr int W = 341, H = 256;
    QImage picture(W, H, QImage::Format_RGB32);
    const Rgb zenith{30, 50, 140}, horizon{250, 170, 90}, sun{255, 240, 200};
    const Rgb farHill{90, 110, 150}, nearHill{60, 130, 60}, lake{40, 80, 130}, bush{30, 90, 40};
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const double fx = x, fy = y;
            Rgb c = Mix(zenith, horizon, std::min(1.0, std::pow(fy / 150.0, 1.3)));
            const double d = std::hypot(fx - 230, fy - 95);
            c = Mix(c, sun, 0.85 * std::exp(-d * d / (2 * 18.0 * 18.0)) + 0.25 * std::exp(-d / 60.0));
            const double far = 120 + 18 * std::sin(fx / 45.0) + 8 * std::sin(fx / 17.0 + 1.0);
            c = Mix(c, Mix(farHill, horizon, 0.25), Soft(fy, far, 12));
            const double near = 150 + 20 * std::sin(fx / 70.0 + 2.0);
            c = Mix(c, Mix(nearHill, Rgb{120, 150, 60}, 0.5 + 0.5 * std::sin(fx / 30.0)), Soft(fy, near, 10));
            const double water = Soft(fy, 200, 10) * Soft(-std::abs(fx - 150), -120, 30);
            const Rgb mirrored = Mix(lake, horizon, 0.35 + 0.2 * std::sin(fy / 6.0 + fx / 40.0));
            c = Mix(c, mirrored, water);
            for (const auto& [bx, by, r] : {std::tuple{40.0, 175.0, 16.0}, {300.0, 185.0, 20.0}, {95.0, 230.0, 14.0}}) {
                const double db = std::hypot(fx - bx, (fy - by) * 1.4);
                c = Mix(c, Mix(bush, Rgb{90, 140, 50}, Soft(-db, -r * 0.6, r)), Soft(-db, -r, 9));
            }
            auto px = [](double v) { return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
            row[x] = qRgb(px(c.r), px(c.g), px(c.b));
        }
    }
    return picture;
}

}  // namespace kt9
