/*
 * Supplies test photographs and resamples them with a separable Lanczos filter. A photo is loaded
 * from the Qt resources, cropped around its centre to the wanted aspect and passed to Lanczos.
 * There MakeTaps works out, once per axis, which source pixels feed each output pixel and with
 * what weight; the image is then filtered across into a float buffer and from there down into the
 * result.
 */
#include "Corpus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9::corpus {

namespace {

constexpr int kLobes = 3;

double Sinc(double x)
{
    // At 0 the quotient would be 0 / 0; its limit is 1.
    if (std::abs(x) < 1e-9)
        return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// The source pixels and weights behind each of `outCount` output pixels along one axis.
struct Taps {
    // Holds one entry more than there are outputs, so the taps of output o run from first[o] up to
    // first[o + 1], the last one included.
    std::vector<int> first;  // per output: index into index/weight
    std::vector<int> index;
    std::vector<float> weight;
};

Taps MakeTaps(int outCount, double from0, double fromLength, int inCount)
{
    Taps taps;
    const double scale = fromLength / outCount;
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    for (int o = 0; o < outCount; ++o) {
        taps.first.push_back(static_cast<int>(taps.index.size()));
        // Pixel centres lie at half positions. Halving 4 pixels to 2 gives scale 2, and output 0
        // is centred at 0 + 0.5 * 2 - 0.5 = 0.5, midway between source pixels 0 and 1.
        const double centre = from0 + (o + 0.5) * scale - 0.5;
        const int lo = static_cast<int>(std::ceil(centre - support));
        const int hi = static_cast<int>(std::floor(centre + support));
        double sum = 0;
        const std::size_t start = taps.weight.size();
        for (int i = lo; i <= hi; ++i) {
            const double x = (i - centre) / stretch;
            if (std::abs(x) >= kLobes)
                continue;
            const double w = Sinc(x) * Sinc(x / kLobes);
            // Taps beyond the image repeat its edge pixel. The limit is the whole image, not the
            // requested part, so pixels just outside a crop still contribute.
            taps.index.push_back(std::clamp(i, 0, inCount - 1));
            taps.weight.push_back(static_cast<float>(w));
            sum += w;
        }
        // Weights are scaled to a sum of 1, otherwise flat areas would change in brightness.
        for (std::size_t k = start; k < taps.weight.size(); ++k)
            taps.weight[k] = static_cast<float>(taps.weight[k] / sum);
    }
    taps.first.push_back(static_cast<int>(taps.index.size()));
    return taps;
}

}  // namespace

QStringList PhotoNames() { return {"astronaut", "chelsea", "coffee", "face", "rocket"}; }

QImage Photo(const QString& name)
{
    if (!PhotoNames().contains(name))
        return {};
    return QImage(QStringLiteral(":/kt9corpus/%1.jpg").arg(name)).convertToFormat(QImage::Format_RGB32);
}

QImage Photo(const QString& name, QSize size)
{
    const QImage photo = Photo(name);
    // An empty size also has to stop here because the height is a divisor below.
    if (photo.isNull() || size.isEmpty())
        return {};
    const double aspect = double(size.width()) / size.height();
    const double w = photo.width(), h = photo.height();
    QRectF from(0, 0, w, h);
    // A photo wider than wanted loses its sides, otherwise top and bottom: 400 x 300 for a square
    // gives x = 50 and a width of 300.
    if (w / h > aspect)
        from = QRectF((w - h * aspect) / 2, 0, h * aspect, h);
    else
        from = QRectF(0, (h - w / aspect) / 2, w, w / aspect);
    return Lanczos(photo, size, from);
}

QImage Lanczos(const QImage& image, QSize size) { return Lanczos(image, size, QRectF(image.rect())); }

QImage Lanczos(const QImage& image, QSize size, const QRectF& from)
{
    const QImage in = image.convertToFormat(QImage::Format_RGB32);
    const int outW = size.width(), outH = size.height();
    const Taps across = MakeTaps(outW, from.x(), from.width(), in.width());
    const Taps down = MakeTaps(outH, from.y(), from.height(), in.height());

    // Across first, every source row (three floats a pixel), then down.
    std::vector<float> rows(std::size_t(in.height()) * outW * 3);
    for (int y = 0; y < in.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        float* out = &rows[std::size_t(y) * outW * 3];
        for (int o = 0; o < outW; ++o) {
            float r = 0, g = 0, b = 0;
            for (int k = across.first[o]; k < across.first[o + 1]; ++k) {
                const QRgb p = line[across.index[k]];
                const float w = across.weight[k];
                r += w * float(qRed(p)), g += w * float(qGreen(p)), b += w * float(qBlue(p));
            }
            out[3 * o] = r, out[3 * o + 1] = g, out[3 * o + 2] = b;
        }
    }
    QImage result(size, QImage::Format_RGB32);
    // The kernel has negative lobes, so sums near hard edges can leave 0 to 255. Rounding and
    // clamping wait until both passes are done.
    auto toByte = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    for (int y = 0; y < outH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < outW; ++x) {
            float c[3] = {0, 0, 0};
            for (int k = down.first[y]; k < down.first[y + 1]; ++k) {
                const float* p = &rows[(std::size_t(down.index[k]) * outW + x) * 3];
                for (int j = 0; j < 3; ++j)
                    c[j] += down.weight[k] * p[j];
            }
            line[x] = qRgb(toByte(c[0]), toByte(c[1]), toByte(c[2]));
        }
    }
    return result;
}

}  // namespace kt9::corpus
