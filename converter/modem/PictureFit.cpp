/*
 * Scales by area averaging. FitArea places the picture in the box, Covered maps a box pixel back
 * to a fractional span of the picture, and FitRow averages the source pixels under that span, each
 * weighted by its overlap. SourceRowsFor uses the same mapping to tell how many source rows must
 * be there first.
 */
#include "modem/PictureFit.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

// The picture's span [from, to) that box pixel `i` of an area starting at `start`
// and `length` long covers, for a picture `size` long.
struct Span {
    double from, to;
};
Span Covered(int i, int start, int length, int size)
{
    const double scale = static_cast<double>(size) / length;
    return {(i - start) * scale, (i - start + 1) * scale};
}

}  // namespace

// The tighter side sets the scale: 320 x 256 into 640 x 480 gives min(2, 1.875), so 600 x 480 at x
// = 20. Both sizes must be at least 1 x 1, since the picture's sides divide and the box's bound
// the clamps.
QRect FitArea(QSize picture, QSize box)
{
    const double scale = std::min(
        static_cast<double>(box.width()) / picture.width(), static_cast<double>(box.height()) / picture.height());
    const int w = std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, box.width());
    const int h = std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, box.height());
    return {(box.width() - w) / 2, (box.height() - h) / 2, w, h};
}

int SourceRowsFor(QSize picture, QSize box, int row)
{
    const QRect area = FitArea(picture, box);
    if (row < area.top() || row > area.bottom())
        return 0;
    const Span span = Covered(row, area.top(), area.height(), picture.height());
    // The small allowance keeps a span end that rounding lifts just above a whole number from
    // asking for one more row.
    return std::min(picture.height(), static_cast<int>(std::ceil(span.to - 1e-9)));
}

// `picture` must hold 32-bit pixels, as its lines are read as QRgb; FitInto converts first.
void FitRow(const QImage& picture, QSize box, int row, QRgb* out)
{
    const QRect area = FitArea(picture.size(), box);
    std::fill(out, out + box.width(), qRgb(0, 0, 0));
    if (row < area.top() || row > area.bottom())
        return;
    const Span rows = Covered(row, area.top(), area.height(), picture.height());
    for (int x = area.left(); x <= area.right(); ++x) {
        const Span cols = Covered(x, area.left(), area.width(), picture.width());
        double r = 0, g = 0, b = 0, weight = 0;
        for (int y = static_cast<int>(rows.from); y < rows.to && y < picture.height(); ++y) {
            // The part of source row y inside the span. With 256 rows shown on 480, box row 3
            // covers 1.6 to 2.133, so row 1 weighs 0.4 and row 2 0.133.
            const double wy = std::min(rows.to, y + 1.0) - std::max(rows.from, static_cast<double>(y));
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int c = static_cast<int>(cols.from); c < cols.to && c < picture.width(); ++c) {
                const double w = wy * (std::min(cols.to, c + 1.0) - std::max(cols.from, static_cast<double>(c)));
                r += w * qRed(line[c]);
                g += w * qGreen(line[c]);
                b += w * qBlue(line[c]);
                weight += w;
            }
        }
        if (weight > 0)
            out[x] = qRgb(static_cast<int>(std::lround(r / weight)), static_cast<int>(std::lround(g / weight)),
                static_cast<int>(std::lround(b / weight)));
    }
}

QImage FitInto(const QImage& picture, QSize box)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(box, QImage::Format_RGB32);
    for (int row = 0; row < box.height(); ++row)
        FitRow(source, box, row, reinterpret_cast<QRgb*>(out.scanLine(row)));
    return out;
}

}  // namespace kt9
