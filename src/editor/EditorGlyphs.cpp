/*
 * Renders button pictures with a painter on a transparent 20 × 20 pixmap and returns them as
 * icons. EditorGlyphIcon prepares the pixmap and passes its painter to Draw, which sets a thin
 * black pen and branches on the glyph. Folder, Sheet and Frame set only a brush and rely on that
 * pen for their outlines. Nothing is cached, so each call draws again.
 */
#include "EditorGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The shapes use literal pixel positions for this size; changing the number alone would crop them
// or leave a margin, not scale them.
constexpr int Size = 20;

void Folder(QPainter& p)
{
    p.setBrush(QColor(230, 200, 90));
    p.drawPolygon(QPolygon({{2, 6}, {7, 6}, {9, 8}, {17, 8}, {17, 16}, {2, 16}}));
}

void Sheet(QPainter& p, int x, int y, int w, int h)
{
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
    // Two text lines, 3 and 6 pixels below the top. The 8 × 11 sheet at (3, 2) gets them at y = 5
    // and y = 8, from x = 5 to x = 9, so a sheet must be higher than 6.
    p.drawLine(x + 2, y + 3, x + w - 2, y + 3);
    p.drawLine(x + 2, y + 6, x + w - 2, y + 6);
}

// The colour of the small inner rectangle tells the three inset glyphs apart: folder yellow, white
// or red.
void Frame(QPainter& p, QColor inner)
{
    p.setBrush(QColor(120, 170, 220));
    p.drawRect(2, 3, 15, 13);
    p.setBrush(inner);
    p.drawRect(9, 9, 7, 6);
}

void Draw(QPainter& p, EditorGlyph glyph)
{
    p.setPen(QPen(Qt::black, 1));
    switch (glyph) {
    case EditorGlyph::Load:
        Folder(p);
        break;
    case EditorGlyph::Save:
        p.setBrush(QColor(40, 60, 140));
        p.drawRect(3, 3, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 8, 5);
        p.drawRect(6, 11, 8, 6);
        break;
    case EditorGlyph::Copy:
        Sheet(p, 3, 2, 8, 11);
        // Drawn second, so it covers the lower right part of the first sheet.
        Sheet(p, 8, 6, 8, 11);
        break;
    case EditorGlyph::Paste:
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(3, 4, 11, 13);
        Sheet(p, 8, 8, 8, 10);
        break;
    case EditorGlyph::InsetLoad:
        Frame(p, QColor(230, 200, 90));
        break;
    case EditorGlyph::InsetPaste:
        Frame(p, Qt::white);
        break;
    case EditorGlyph::InsetSize:
        Frame(p, Qt::red);
        p.drawLine(2, 18, 17, 18);
        break;
    case EditorGlyph::PenWidth:
        // Bars of height 1 to 4 start at rows 3, 7, 11 and 15; the last one ends at row 18, inside
        // the pixmap.
        for (int i = 0; i < 4; ++i)
            p.fillRect(3, 3 + i * 4, 14, i + 1, Qt::black);
        break;
    case EditorGlyph::Undo: {
        QPainterPath arc;
        arc.moveTo(5, 8);
        arc.cubicTo(9, 2, 17, 6, 14, 15);
        p.setPen(QPen(Qt::black, 2));
        p.drawPath(arc);
        // The arrow head is filled without an outline, so the arc's two-pixel pen does not thicken
        // it.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({{2, 5}, {8, 5}, {5, 11}}));
        break;
    }
    case EditorGlyph::Clear:
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(4, 4, 15, 15);
        p.drawLine(15, 4, 4, 15);
        break;
    case EditorGlyph::Freehand: {
        QPainterPath curve;
        curve.moveTo(3, 15);
        curve.cubicTo(6, 2, 11, 18, 17, 4);
        p.setPen(QPen(Qt::black, 2));
        p.drawPath(curve);
        break;
    }
    case EditorGlyph::Line:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 16, 16, 3);
        break;
    case EditorGlyph::Ellipse:
        // A new painter has no brush, so this figure and the two rectangles below stay hollow.
        p.drawEllipse(2, 4, 15, 11);
        break;
    case EditorGlyph::Rectangle:
        p.drawRect(2, 4, 15, 11);
        break;
    case EditorGlyph::RoundRect:
        p.drawRoundedRect(2, 4, 15, 11, 4, 4);
        break;
    case EditorGlyph::Pipette:
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(5, 15, 13, 7);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::black);
        p.drawEllipse(12, 3, 5, 5);
        break;
    case EditorGlyph::Spray:
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(9, 8, 6, 10);
        p.drawRect(10, 5, 3, 3);
        for (QPoint dot : {QPoint(3, 3), QPoint(6, 2), QPoint(4, 6), QPoint(7, 5), QPoint(2, 8), QPoint(6, 8)})
            p.drawPoint(dot);
        break;
    case EditorGlyph::Fill:
        p.setBrush(QColor(200, 200, 200));
        p.drawPolygon(QPolygon({{4, 8}, {10, 2}, {16, 8}, {10, 14}}));
        p.setBrush(Qt::blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(14, 11, 4, 6);
        break;
    case EditorGlyph::Eraser:
        p.setBrush(QColor(240, 150, 170));
        p.drawPolygon(QPolygon({{3, 12}, {10, 5}, {17, 9}, {10, 16}}));
        break;
    }
}

}  // namespace

QIcon EditorGlyphIcon(EditorGlyph glyph)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Draw(painter, glyph);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
