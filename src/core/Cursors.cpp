#include "core/Cursors.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

#include <functional>

namespace {

constexpr int Size = 32;

// Drawn in three marker colours, then split into the cursor's bitmap and mask.
// Black is (1, 1), white (0, 1), transparent (0, 0). X11 has no inverting
// cursor pixels, so "inverted" parts are drawn Haloed: black with a white halo, which
// stays visible on any picture as inversion does.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Haloed(255, 0, 0);

class CursorCanvas {
public:
    CursorCanvas() : image_(Size, Size, QImage::Format_ARGB32)
    {
        image_.fill(Qt::transparent);
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }

    QPainter& painter() { return painter_; }

    void hline(int x0, int x1, int y, const QColor& color) { fill(x0, y, x1 - x0 + 1, 1, color); }
    void vline(int x, int y0, int y1, const QColor& color) { fill(x, y0, 1, y1 - y0 + 1, color); }
    void fill(int x, int y, int w, int h, const QColor& color) { painter_.fillRect(x, y, w, h, color); }

    // A cross of arms `half` pixels long each side of (cx, cy).
    void cross(int cx, int cy, int half, const QColor& color)
    {
        hline(cx - half, cx + half, cy, color);
        vline(cx, cy - half, cy + half, color);
    }
    // A black cross with a one-pixel white border, readable on any picture.
    void outlinedCross(int cx, int cy, int half)
    {
        fill(cx - half - 1, cy - 1, 2 * half + 3, 3, White);
        fill(cx - 1, cy - half - 1, 3, 2 * half + 3, White);
        cross(cx, cy, half, Black);
    }
    // A figure outline drawn with a 1-pixel cosmetic pen (box semantics).
    void outline(const QColor& color, const std::function<void(QPainter&)>& draw) { shape(color, Qt::NoBrush, draw); }
    void shape(const QColor& pen, const QBrush& brush, const std::function<void(QPainter&)>& draw)
    {
        painter_.setPen(QPen(pen, 0));
        painter_.setBrush(brush);
        draw(painter_);
    }

    QCursor cursor(int hotX, int hotY)
    {
        painter_.end();
        QBitmap bitmap(Size, Size);
        QBitmap mask(Size, Size);
        bitmap.clear();
        mask.clear();
        {
            QPainter bits(&bitmap);
            QPainter masks(&mask);
            bits.setPen(Qt::color1);
            masks.setPen(Qt::color1);
            for (int y = 0; y < Size; ++y) {
                for (int x = 0; x < Size; ++x) {
                    const QColor c = image_.pixelColor(x, y);
                    if (c.alpha() != 0 || nextToHaloed(x, y))
                        masks.drawPoint(x, y);
                    if (c.alpha() != 0 && c != White)
                        bits.drawPoint(x, y);
                }
            }
        }
        return QCursor(bitmap, mask, hotX, hotY);
    }

private:
    bool nextToHaloed(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p(x + dx, y + dy);
                if (image_.rect().contains(p) && image_.pixelColor(p) == Haloed)
                    return true;
            }
        }
        return false;
    }

    QImage image_;
    QPainter painter_;
};

QCursor LineCursor()
{
    CursorCanvas c;
    c.outlinedCross(5, 5, 5);
    c.shape(Black, Black, [](QPainter& p) {
        p.drawPolygon(QPolygon({QPoint(12, 14), QPoint(14, 12), QPoint(28, 26), QPoint(26, 28)}));
    });
    return c.cursor(5, 5);
}

// Slot 2: a plain crosshair with a gap at its centre point.
QCursor CrosshairCursor()
{
    CursorCanvas c;
    c.hline(0, 13, 15, Haloed);
    c.hline(17, 30, 15, Haloed);
    c.vline(15, 0, 13, Haloed);
    c.vline(15, 17, 30, Haloed);
    c.fill(15, 15, 1, 1, Haloed);
    return c.cursor(15, 15);
}

QCursor EllipseCursor()
{
    CursorCanvas c;
    c.outlinedCross(8, 8, 5);
    c.outline(Black, [](QPainter& p) { p.drawEllipse(QRect(14, 16, 15, 10)); });
    return c.cursor(8, 8);
}

QCursor RectangleCursor()
{
    CursorCanvas c;
    c.cross(3, 3, 3, Haloed);
    c.outline(Black, [](QPainter& p) { p.drawRect(QRect(9, 9, 17, 17)); });
    return c.cursor(3, 3);
}

QCursor RoundRectCursor()
{
    CursorCanvas c;
    c.cross(3, 3, 3, Haloed);
    c.outline(Black, [](QPainter& p) { p.drawRoundedRect(QRect(9, 9, 17, 17), 5, 5); });
    return c.cursor(3, 3);
}

QCursor FillCursor()
{
    CursorCanvas c;
    // Bucket tilted to the left, paint running off its lip.
    c.shape(Black, White, [](QPainter& p) {
        p.drawPolygon(QPolygon({QPoint(12, 4), QPoint(26, 10), QPoint(22, 22), QPoint(8, 16)}));
    });
    c.outline(Black, [](QPainter& p) { p.drawArc(QRect(14, 0, 10, 10), 0, 180 * 16); });
    c.fill(6, 16, 3, 6, Black);
    c.cross(7, 28, 2, Haloed);
    return c.cursor(7, 28);
}

QCursor SprayCursor()
{
    CursorCanvas c;
    c.cross(3, 3, 3, Haloed);
    c.shape(Black, White, [](QPainter& p) { p.drawRect(QRect(16, 14, 9, 15)); });
    c.fill(18, 10, 5, 4, Black);
    c.fill(14, 11, 4, 1, Black);
    for (QPoint dot : {QPoint(10, 8), QPoint(8, 11), QPoint(11, 13), QPoint(7, 14), QPoint(10, 16)})
        c.fill(dot.x(), dot.y(), 1, 1, Black);
    return c.cursor(3, 3);
}

QCursor FreehandCursor()
{
    CursorCanvas c;
    // Pencil from the lower right to its tip at the hot spot.
    const QPolygon body({QPoint(3, 3), QPoint(10, 5), QPoint(28, 23), QPoint(23, 28), QPoint(5, 10)});
    c.shape(Haloed, White, [&](QPainter& p) { p.drawPolygon(body); });
    c.outline(Haloed, [](QPainter& p) { p.drawLine(8, 12, 12, 8); });
    return c.cursor(3, 3);
}

QCursor TextCursor()
{
    CursorCanvas c;
    c.cross(5, 5, 5, Haloed);
    // A capital A beside the cross.
    c.outline(Black, [](QPainter& p) {
        p.drawLine(14, 26, 19, 12);
        p.drawLine(19, 12, 24, 26);
        p.drawLine(16, 21, 22, 21);
    });
    return c.cursor(5, 5);
}

QCursor PipetteCursor()
{
    CursorCanvas c;
    // Dropper from the upper right down to the cross at the lower left.
    c.shape(Black, White, [](QPainter& p) {
        p.drawPolygon(QPolygon({QPoint(8, 21), QPoint(20, 9), QPoint(24, 13), QPoint(12, 25)}));
    });
    c.shape(Black, Black, [](QPainter& p) { p.drawEllipse(QRect(21, 2, 9, 9)); });
    c.cross(4, 27, 4, Black);
    return c.cursor(4, 27);
}

// Slot 10: a ring with a dot at its centre.
QCursor RingCursor()
{
    CursorCanvas c;
    c.outline(Haloed, [](QPainter& p) { p.drawEllipse(QRect(8, 8, 15, 15)); });
    c.fill(15, 15, 1, 1, Haloed);
    return c.cursor(15, 15);
}

QCursor EraserCursor()
{
    CursorCanvas c;
    c.fill(0, 0, 8, 8, Haloed);
    c.shape(Black, White, [](QPainter& p) {
        p.drawPolygon(QPolygon({QPoint(10, 20), QPoint(20, 10), QPoint(29, 19), QPoint(19, 29)}));
    });
    c.outline(Black, [](QPainter& p) { p.drawLine(14, 16, 23, 25); });
    return c.cursor(4, 4);
}

}  // namespace

std::array<QCursor, 13> MakeCustomCursors()
{
    return {
        QCursor(),
        LineCursor(),
        CrosshairCursor(),
        EllipseCursor(),
        RectangleCursor(),
        FillCursor(),
        SprayCursor(),
        FreehandCursor(),
        TextCursor(),
        PipetteCursor(),
        RingCursor(),
        RoundRectCursor(),
        EraserCursor(),
    };
}
