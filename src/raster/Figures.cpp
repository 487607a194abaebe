// Rectangles, ellipses and rounded rectangles: one figure drawing, three
// corner shapes.
#include "raster/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace raster {

using detail::ClampCoordinate;

namespace {

struct Span {
    int x0 = 0;
    int x1 = -1;
    bool empty() const { return x1 < x0; }
};

Span Intersect(Span a, Span b) { return {std::max(a.x0, b.x0), std::min(a.x1, b.x1)}; }

// A box with corners that are quarters of a cw × ch ellipse.
struct RoundedBox {
    int left = 0, top = 0, width = 0, height = 0;
    int cw = 0, ch = 0;

    Span Row(int y) const
    {
        if (width <= 0 || height <= 0 || y < top || y >= top + height)
            return {};
        const int inset = detail::RowInset(y - top, width, height, cw, ch);
        return {left + inset, left + width - 1 - inset};
    }
};

// What one row of a figure covers, and the part of that inside its outline.
struct FigureRow {
    Span covered;
    Span inside;
};

// The outline of a 1-pixel pen is the rim of the box's shape; a wider pen is
// centred on that rim, so the figure grows by width div 2 to the left and top
// and by the rest to the right and bottom.
class FigureLayout {
public:
    FigureLayout(const RoundedBox& box, int penWidth) : thin_(penWidth == 1), outer_(box), inner_(box)
    {
        if (thin_)
            return;
        const int lead = penWidth / 2;
        const bool rounded = box.cw >= 2 && box.ch >= 2;
        outer_ = {box.left - lead, box.top - lead, box.width + penWidth - 1, box.height + penWidth - 1,
            rounded ? box.cw + penWidth - 1 : 0, rounded ? box.ch + penWidth - 1 : 0};
        inner_ = {box.left - lead + penWidth, box.top - lead + penWidth, box.width - penWidth - 1,
            box.height - penWidth - 1, rounded ? box.cw - penWidth - 1 : 0, rounded ? box.ch - penWidth - 1 : 0};
    }

    int Top() const { return outer_.top; }
    int Bottom() const { return outer_.top + outer_.height - 1; }

    FigureRow Row(int y) const
    {
        const Span covered = outer_.Row(y);
        if (!thin_)
            return {covered, Intersect(inner_.Row(y), covered)};
        // Inside: neither at the row's ends nor next to a row that ends sooner.
        const Span inside =
            Intersect(Intersect({covered.x0 + 1, covered.x1 - 1}, outer_.Row(y - 1)), outer_.Row(y + 1));
        return {covered, inside};
    }

private:
    bool thin_;
    RoundedBox outer_;
    RoundedBox inner_;
};

// The outline of a row: everything covered but the inside, in one or two runs.
template <typename Visit> void ForOutline(const FigureRow& row, Visit visit)
{
    if (row.covered.empty())
        return;
    if (row.inside.empty()) {
        visit(row.covered.x0, row.covered.x1);
        return;
    }
    if (row.inside.x0 > row.covered.x0)
        visit(row.covered.x0, row.inside.x0 - 1);
    if (row.inside.x1 < row.covered.x1)
        visit(row.inside.x1 + 1, row.covered.x1);
}

// A styled outline runs clockwise from the box's top-left corner, so the
// dashes follow the figure as the pen would go round it.
void DrawStyledOutline(QImage& image, const FigureLayout& layout, const RoundedBox& box, const Pen& pen)
{
    std::vector<QPoint> points;
    for (int y = layout.Top(); y <= layout.Bottom(); ++y)
        ForOutline(layout.Row(y), [&](int x0, int x1) {
            for (int x = x0; x <= x1; ++x)
                points.emplace_back(x, y);
        });
    const double cx = box.left + (box.width - 1) / 2.0;
    const double cy = box.top + (box.height - 1) / 2.0;
    const double start = std::atan2(box.top - cy, box.left - cx);
    const auto turn = [&](const QPoint& p) {
        const double a = std::atan2(p.y() - cy, p.x() - cx) - start;
        return a < 0 ? a + 2 * std::numbers::pi : a;
    };
    std::vector<std::pair<double, QPoint>> order;
    order.reserve(points.size());
    for (const QPoint& p : points)
        order.emplace_back(turn(p), p);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const QRgb ink = pen.color.rgb();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (detail::StyleInks(pen.style, int(i)))
            detail::Put(image, order[i].second.x(), order[i].second.y(), ink, pen.mode);
}

void DrawFigure(QImage& image, const Pen& pen, const Brush& brush, RoundedBox box)
{
    if (box.width <= 0 || box.height <= 0)
        return;
    detail::EnsureWritable(image);
    const FigureLayout layout(box, detail::DrawnWidth(pen));
    const int top = std::max(layout.Top(), 0);
    const int bottom = std::min(layout.Bottom(), image.height() - 1);
    const QRgb penInk = pen.color.rgb();
    const QRgb brushInk = brush.color.rgb();
    const bool solid = pen.style == PenStyle::Solid;
    for (int y = top; y <= bottom; ++y) {
        const FigureRow row = layout.Row(y);
        if (!brush.hollow && !row.inside.empty())
            detail::PutSpan(image, y, row.inside.x0, row.inside.x1, brushInk, pen.mode);
        if (solid)
            ForOutline(row, [&](int x0, int x1) { detail::PutSpan(image, y, x0, x1, penInk, pen.mode); });
    }
    if (!solid)
        DrawStyledOutline(image, layout, box, pen);
}

RoundedBox BoxOf(int x1, int y1, int x2, int y2)
{
    x1 = ClampCoordinate(x1);
    y1 = ClampCoordinate(y1);
    x2 = ClampCoordinate(x2);
    y2 = ClampCoordinate(y2);
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1), 0, 0};
}

}  // namespace

void Canvas::Rectangle(int x1, int y1, int x2, int y2) { DrawFigure(*image_, pen, brush, BoxOf(x1, y1, x2, y2)); }

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    RoundedBox box = BoxOf(x1, y1, x2, y2);
    box.cw = box.width;
    box.ch = box.height;
    DrawFigure(*image_, pen, brush, box);
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    RoundedBox box = BoxOf(x1, y1, x2, y2);
    box.cw = std::min(std::abs(ClampCoordinate(cornerWidth)), box.width);
    box.ch = std::min(std::abs(ClampCoordinate(cornerHeight)), box.height);
    DrawFigure(*image_, pen, brush, box);
}

}  // namespace raster
