#include "raster/FitPicture.h"

#include "raster/Raster.h"

#include <algorithm>
#include <cstdint>

namespace raster {

QRect FitRect(const QSize& source, const QSize& frame, bool keepAspect)
{
    if (source.isEmpty() || frame.isEmpty())
        return {};
    if (!keepAspect)
        return {QPoint(0, 0), frame};
    const std::int64_t w = source.width(), h = source.height();
    int width = frame.width(), height = frame.height();
    // Wider than the frame: full width; otherwise full height. A sliver keeps
    // at least one row or column.
    if (w * frame.height() > h * frame.width())
        height = std::max(1, RoundHalfEven(double(frame.width()) * double(h) / double(w)));
    else
        width = std::max(1, RoundHalfEven(double(frame.height()) * double(w) / double(h)));
    return {(frame.width() - width) / 2, (frame.height() - height) / 2, width, height};
}

QSize AspectFit(const QSize& source, const QSize& box)
{
    if (source.isEmpty())
        return box;
    const double w = source.width(), h = source.height();
    const auto side = [](double length) { return std::clamp(RoundHalfEven(length), 0, 32767); };
    if (w > h)
        return {box.width(), side(box.width() * h / w)};
    return {side(box.height() * w / h), box.height()};
}

QRect FitPicture(const QImage& source, QImage& target, bool keepAspect)
{
    const QRect placed = FitRect(source.size(), target.size(), keepAspect);
    if (!placed.isEmpty())
        StretchCopy(source, source.rect(), target, placed);
    return placed;
}

}  // namespace raster
