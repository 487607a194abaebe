/*
 * Does the calculations for edits in picture windows without keeping any state: results depend on
 * the arguments alone. Pointer positions and frame corners are window pixels, while inset widths
 * and heights are picture pixels, so resizing converts through the zoom of the axis concerned. A
 * resize first moves the dragged edge and then derives the other dimension from the aspect, unless
 * scaling is free.
 */
#include "pictedit/EditGeometry.h"

#include "raster/FitPicture.h"
#include "raster/Raster.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

using raster::RoundHalfEven;

// The zoom must not be zero. At zoom 2, coordinate 101 gives 50.5 and becomes 50, while 103 gives
// 51.5 and becomes 52.
int ToPicture(int windowCoordinate, double zoom) { return RoundHalfEven(windowCoordinate / zoom); }

int ToWindow(double pictureLength, double zoom) { return RoundHalfEven(pictureLength * zoom); }

// A height of 50 gives 2.5 and so an offset of 2; heights up to 10 give 0.
std::int16_t ShadowOffsetFor(int textHeight) { return static_cast<std::int16_t>(RoundHalfEven(textHeight / 20.0)); }

namespace {

// Inset sizes are 16-bit: a very slim source with its aspect kept must not
// wrap round to a negative size.
std::int16_t InsetLength(int length)
{
    return static_cast<std::int16_t>(std::clamp(length, 0, int(std::numeric_limits<std::int16_t>::max())));
}

}  // namespace

InsetSizing InsetSizeForSource(QSize source, std::int16_t previousWidth, std::int16_t previousHeight)
{
    // Both sides of the source must be non-zero. The cast avoids integer division: 320 × 240 gives
    // 1.333 and 0.75 instead of 1 and 0.
    const double a = double(source.width()) / source.height();
    const double b = double(source.height()) / source.width();
    const QSize size = raster::AspectFit(source, QSize(previousWidth, previousHeight));
    return {std::int16_t(size.width()), std::int16_t(size.height()), a, b};
}

InsetHit HitTestInset(QPoint corner, QSize size, QPoint pointer)
{
    const int x = pointer.x(), y = pointer.y();
    const int left = corner.x(), top = corner.y();
    const int right = left + size.width(), bottom = top + size.height();
    if (x < left - 2 || x > right + 2 || y < top - 2 || y > bottom + 2)
        return InsetHit::Outside;
    // Left and right are tested before top and bottom, which is why corners belong to them. For a
    // corner at x = 100 and a width of 80, x from 98 to 102 is Left and 178 to 182 is Right.
    if (x <= left + 2)
        return InsetHit::Left;
    if (x >= right - 2)
        return InsetHit::Right;
    if (y <= top + 2)
        return InsetHit::Top;
    if (y >= bottom - 2)
        return InsetHit::Bottom;
    return InsetHit::Inside;
}

bool StartsInsetMove(QPoint corner, QSize size, QPoint pointer)
{
    const int x = pointer.x(), y = pointer.y();
    // The bounds are inclusive, so a point exactly 2 pixels inside the frame counts as an edge in
    // HitTestInset and also as the start of a move here.
    return corner.x() + 2 <= x && x <= corner.x() + size.width() - 2 && corner.y() + 2 <= y &&
           y <= corner.y() + size.height() - 2;
}

namespace {

// The left or top edge: moving it in shrinks the inset down to the minimum,
// moving it out grows it; the edge stays at the pointer either way.
void DragNearEdge(int& edge, std::int16_t& length, int pointer, double zoom, std::int16_t minimum)
{
    int newLength = length;
    if (pointer >= edge) {
        // At the minimum, a further move inwards changes neither the edge nor the length.
        if (length > minimum) {
            // At zoom 2, moving the edge from 100 to 110 shortens a length of 60 by 55 - 50 to 55,
            // and the far side stays at 220. Converting both positions, not their difference,
            // keeps rounding errors from adding up over many small moves.
            newLength -= ToPicture(pointer, zoom) - ToPicture(edge, zoom);
            edge = pointer;
        }
    } else {
        newLength += ToPicture(edge, zoom) - ToPicture(pointer, zoom);
        edge = pointer;
    }
    length = InsetLength(std::max<int>(newLength, minimum));
}

std::int16_t AtLeast(int length, std::int16_t minimum) { return InsetLength(std::max<int>(length, minimum)); }

}  // namespace

void ResizeInsetEdge(InsetFrame& frame, std::int16_t edge, QPoint pointer, const InsetScaling& scaling)
{
    switch (edge) {
    case InsetEdgeRight:
        // A pointer left of the frame gives a negative length, which is raised to the minimum.
        frame.width = AtLeast(ToPicture(pointer.x() - frame.x, scaling.zoomX), InsetMinimumWidth);
        break;
    case InsetEdgeLeft:
        DragNearEdge(frame.x, frame.width, pointer.x(), scaling.zoomX, InsetMinimumWidth);
        break;
    case InsetEdgeBottom:
        frame.height = AtLeast(ToPicture(pointer.y() - frame.y, scaling.zoomY), InsetMinimumHeight);
        break;
    case InsetEdgeTop:
        DragNearEdge(frame.y, frame.height, pointer.y(), scaling.zoomY, InsetMinimumHeight);
        break;
    default:
        // An unknown edge, InsetEdgeNone included, leaves the frame untouched and skips the aspect
        // step.
        return;
    }
    if (scaling.freeScaling)
        return;
    // The computed dimension is not held to its minimum.
    if (edge == InsetEdgeLeft || edge == InsetEdgeRight)
        frame.height = InsetLength(RoundHalfEven(scaling.aspectInverse * frame.width));
    else
        frame.width = InsetLength(RoundHalfEven(scaling.aspect * frame.height));
}

bool InsideClient(QPoint pointer, QSize client)
{
    return pointer.x() > 0 && pointer.y() > 0 && pointer.x() < client.width() && pointer.y() < client.height();
}

bool InsideBlock(QPoint corner, QSize size, QPoint pointer)
{
    return corner.x() <= pointer.x() && pointer.x() <= corner.x() + size.width() && corner.y() <= pointer.y() &&
           pointer.y() <= corner.y() + size.height();
}

QString DropExtension(const QString& path)
{
    // The path is removed first so that a dot in a folder name does not count.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // The five characters include the dot: "a.jpeg" gives ".JPEG", and "a.bmpxyz" gives ".BMPX",
    // which does not pass as a bitmap.
    QString extension = name.mid(dot, 5);
    for (QChar& c : extension) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return extension;
}

DropCheck CheckDroppedFiles(const QStringList& files)
{
    // Checking the count first also means front() is not called on an empty list.
    if (files.size() != 1)
        return DropCheck::NotOneFile;
    if (DropExtension(files.front()) != QStringLiteral(".BMP"))
        return DropCheck::NotBitmap;
    return DropCheck::Accepted;
}

bool IsCornerDrop(QPoint clientPos, double zoomY)
{
    // At zoom 1.5 the limit is 75, so positions up to 74 count on both axes.
    const int limit = RoundHalfEven(zoomY * 50.0);
    return clientPos.x() < limit && clientPos.y() < limit;
}
