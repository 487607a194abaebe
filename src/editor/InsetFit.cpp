#include "InsetFit.h"

#include "Raster.h"

namespace {
struct Ratios {
    double a;  // width / height
    double b;  // height / width
    bool Landscape() const { return a > b; }
};
Ratios RatiosOf(QSize source)
{
    const double w = source.width();
    const double h = source.height();
    return Ratios{w / h, h / w};
}
}  // namespace

QSize FitEditorInset(QSize source, QSize inset)
{
    if (source.isEmpty())
        return inset;
    const Ratios r = RatiosOf(source);
    if (r.Landscape())
        return QSize(inset.width(), raster::RoundHalfEven(inset.width() * r.b));
    return QSize(raster::RoundHalfEven(inset.height() * r.a), inset.height());
}

QSize ClipboardInsetStep(QSize source)
{
    if (source.isEmpty())
        return {};
    const Ratios r = RatiosOf(source);
    if (r.Landscape())
        return QSize(256, raster::RoundHalfEven(256 * r.b));
    return QSize(raster::RoundHalfEven(341 * r.a), 341);
}
