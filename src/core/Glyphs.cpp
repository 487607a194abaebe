#include "core/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace {

constexpr int GlyphSize = 20;

void Page(QPainter& p, int x, int y, int w, int h)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
    p.setPen(QColor(0, 0, 128));
    for (int ly = y + 3; ly < y + h - 1; ly += 3)
        p.drawLine(x + 2, ly, x + w - 2, ly);
}

void Folder(QPainter& p)
{
    p.setPen(Qt::black);
    p.setBrush(QColor(230, 200, 60));
    p.drawPolygon(QPolygon({QPoint(1, 5), QPoint(7, 5), QPoint(9, 7), QPoint(18, 7), QPoint(18, 17), QPoint(1, 17)}));
}

void Clipboard(QPainter& p)
{
    p.setPen(Qt::black);
    p.setBrush(QColor(160, 110, 60));
    p.drawRect(2, 3, 12, 15);
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(5, 1, 6, 3);
}

void Picture(QPainter& p, const QRect& r)
{
    p.setPen(Qt::black);
    p.setBrush(QColor(90, 160, 230));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 40));
    p.drawPolygon(QPolygon({QPoint(r.left() + 1, r.bottom()),
        QPoint(r.left() + r.width() / 3, r.top() + r.height() / 2), QPoint(r.right(), r.bottom())}));
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPoint(r.right() - r.width() / 4, r.top() + r.height() / 4), 2, 2);
}

void Letter(QPainter& p, const QString& text, int pixelSize, const QColor& color, QPoint offset = {})
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(offset, QSize(GlyphSize, GlyphSize)), Qt::AlignCenter, text);
}

void Arrow(QPainter& p, const QColor& color, const QPolygon& shape)
{
    p.setPen(Qt::black);
    p.setBrush(color);
    p.drawPolygon(shape);
}

// A framed picture with a small inset in the colour given.
void Frame(QPainter& p, QColor inner)
{
    p.setBrush(QColor(120, 170, 220));
    p.drawRect(2, 3, 15, 13);
    p.setBrush(inner);
    p.drawRect(9, 9, 7, 6);
}

void Draw(QPainter& p, Glyph glyph)
{
    p.setPen(QPen(Qt::black, 1));
    switch (glyph) {
    case Glyph::Exit:
        p.setPen(Qt::black);
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(3, 2, 9, 16);
        Arrow(p, Qt::red,
            QPolygon({QPoint(10, 8), QPoint(14, 8), QPoint(14, 5), QPoint(19, 10), QPoint(14, 15), QPoint(14, 12),
                QPoint(10, 12)}));
        break;
    case Glyph::Load:
        Folder(p);
        Arrow(p, QColor(0, 160, 0),
            QPolygon({QPoint(12, 1), QPoint(16, 1), QPoint(16, 5), QPoint(18, 5), QPoint(14, 9), QPoint(10, 5),
                QPoint(12, 5)}));
        break;
    case Glyph::Save:
        p.setPen(Qt::black);
        p.setBrush(QColor(40, 40, 140));
        p.drawRect(2, 2, 16, 16);
        p.setBrush(Qt::white);
        p.drawRect(5, 2, 10, 6);
        p.setBrush(QColor(180, 180, 180));
        p.drawRect(5, 12, 10, 6);
        break;
    case Glyph::New:
        Page(p, 4, 1, 12, 17);
        break;
    case Glyph::FromClipboard:
        Clipboard(p);
        Picture(p, QRect(8, 8, 10, 9));
        break;
    case Glyph::Copy:
        Page(p, 2, 1, 10, 12);
        Page(p, 8, 6, 10, 12);
        break;
    case Glyph::Paste:
        Clipboard(p);
        Page(p, 8, 7, 10, 11);
        break;
    case Glyph::Show:
        p.setPen(Qt::black);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 1, 11, 9);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 12, 11);
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(6, 6, 12, 3);
        break;
    case Glyph::Qrm:
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(4, 4, 12, 12), 30 * 16, 270 * 16);
        Arrow(p, Qt::red, QPolygon({QPoint(13, 2), QPoint(18, 5), QPoint(13, 8)}));
        break;
    case Glyph::Filter: {
        p.setPen(Qt::black);
        p.setBrush(QColor(100, 180, 255));
        p.drawPolygon(
            QPolygon({QPoint(1, 3), QPoint(18, 3), QPoint(11, 10), QPoint(11, 17), QPoint(8, 17), QPoint(8, 10)}));
        break;
    }
    case Glyph::InsetLoad:
        Folder(p);
        Picture(p, QRect(8, 9, 8, 6));
        break;
    case Glyph::Inset:
        Picture(p, QRect(1, 1, 17, 17));
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(9, 9, 8, 7);
        break;
    case Glyph::Text:
        Letter(p, QStringLiteral("T"), 17, Qt::black);
        break;
    case Glyph::Font:
        Letter(p, QStringLiteral("Aa"), 12, QColor(0, 0, 160));
        break;
    case Glyph::ShadowText:
        Letter(p, QStringLiteral("T"), 17, QColor(220, 200, 0), QPoint(2, 2));
        Letter(p, QStringLiteral("T"), 17, Qt::black);
        break;
    case Glyph::Paint: {
        p.setPen(QPen(QColor(120, 70, 20), 3));
        p.drawLine(17, 2, 8, 11);
        p.setPen(Qt::black);
        p.setBrush(Qt::red);
        QPainterPath tip;
        tip.moveTo(8, 10);
        tip.cubicTo(2, 10, 4, 16, 1, 18);
        tip.cubicTo(6, 18, 11, 16, 9, 12);
        p.drawPath(tip);
        break;
    }
    case Glyph::Browse:
        Page(p, 1, 1, 9, 11);
        Page(p, 10, 7, 9, 11);
        Arrow(p, QColor(0, 160, 0),
            QPolygon({QPoint(3, 15), QPoint(7, 15), QPoint(7, 13), QPoint(9, 16), QPoint(7, 19), QPoint(7, 17),
                QPoint(3, 17)}));
        break;
    case Glyph::InsetSize:
        Frame(p, Qt::red);
        p.drawLine(2, 18, 17, 18);
        break;
    case Glyph::PenWidth:
        for (int i = 0; i < 4; ++i)
            p.fillRect(3, 3 + i * 4, 14, i + 1, Qt::black);
        break;
    case Glyph::Undo: {
        QPainterPath arc;
        arc.moveTo(5, 8);
        arc.cubicTo(9, 2, 17, 6, 14, 15);
        p.setPen(QPen(Qt::black, 2));
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({{2, 5}, {8, 5}, {5, 11}}));
        break;
    }
    case Glyph::Clear:
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(4, 4, 15, 15);
        p.drawLine(15, 4, 4, 15);
        break;
    case Glyph::Freehand: {
        QPainterPath curve;
        curve.moveTo(3, 15);
        curve.cubicTo(6, 2, 11, 18, 17, 4);
        p.setPen(QPen(Qt::black, 2));
        p.drawPath(curve);
        break;
    }
    case Glyph::Line:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 16, 16, 3);
        break;
    case Glyph::Ellipse:
        p.drawEllipse(2, 4, 15, 11);
        break;
    case Glyph::Rectangle:
        p.drawRect(2, 4, 15, 11);
        break;
    case Glyph::RoundRect:
        p.drawRoundedRect(2, 4, 15, 11, 4, 4);
        break;
    case Glyph::Pipette:
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(5, 15, 13, 7);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::black);
        p.drawEllipse(12, 3, 5, 5);
        break;
    case Glyph::Spray:
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(9, 8, 6, 10);
        p.drawRect(10, 5, 3, 3);
        for (QPoint dot : {QPoint(3, 3), QPoint(6, 2), QPoint(4, 6), QPoint(7, 5), QPoint(2, 8), QPoint(6, 8)})
            p.drawPoint(dot);
        break;
    case Glyph::Fill:
        p.setBrush(QColor(200, 200, 200));
        p.drawPolygon(QPolygon({{4, 8}, {10, 2}, {16, 8}, {10, 14}}));
        p.setBrush(Qt::blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(14, 11, 4, 6);
        break;
    case Glyph::Eraser:
        p.setBrush(QColor(240, 150, 170));
        p.drawPolygon(QPolygon({{3, 12}, {10, 5}, {17, 9}, {10, 16}}));
        break;
    }
}

}  // namespace

QIcon GlyphIcon(Glyph glyph)
{
    QPixmap pixmap(GlyphSize, GlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Draw(p, glyph);
    p.end();
    return QIcon(pixmap);
}
