// Text output on pictures: crisp glyphs (no smoothing, so every text pixel is
// exactly the text colour) with the top-left corner of the text at the point.
#include "raster/PixelOps.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace raster {

QFont PixelFont(const QString& family, int pixelHeight, bool bold)
{
    QFont font(family);
    font.setPixelSize(std::max(pixelHeight, 1));
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QSize TextExtent(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void TextOut(QImage& image, int x, int y, const QString& text, const QFont& font, const QColor& color,
    std::optional<QColor> background)
{
    if (image.isNull())
        return;
    detail::EnsureWritable(image);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    if (background)
        painter.fillRect(QRect(QPoint(x, y), TextExtent(text, font)), *background);
    painter.setPen(color);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

}  // namespace raster
