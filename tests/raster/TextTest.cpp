/*
 * Checks text drawing by measuring the pixels it leaves, with no glyph shapes or sizes written
 * down, so the expected cells come from TextExtent and the font itself. TextOut places the top
 * left corner of the text's cell at the given point. Without a background colour it paints the
 * glyphs alone; with one it fills the cell too.
 */
#include "PixelArt.h"
#include "raster/Raster.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace rastertest;

// Bounding box of the pixels that differ from the background colour.
QRect InkBox(const QImage& image, QRgb background)
{
    // Starts null and stays so if no pixel differs, which callers test with isEmpty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

std::set<QRgb> Colours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

const QFont& Font()
{
    // Built on first use, inside a test, because Qt's fonts need the application object to exist.
    static const QFont font = raster::PixelFont("DejaVu Sans", 19, true);
    return font;
}

TEST(RasterText, PixelFontHasAPixelSize)
{
    EXPECT_EQ(Font().pixelSize(), 19);
    EXPECT_TRUE(Font().bold());
    // The extent is the advance width by the font height, not the box of the inked pixels.
    EXPECT_EQ(raster::TextExtent("Hg", Font()),
        QSize(QFontMetrics(Font()).horizontalAdvance("Hg"), QFontMetrics(Font()).height()));
}

TEST(RasterText, TransparentTextIsCrispAndTopLeftAligned)
{
    QImage image = Filled(120, 60);
    raster::TextOut(image, 7, 5, "Hg", Font(), kRed);
    const QRect ink = InkBox(image, qRgb(255, 255, 255));
    const QRect cell(QPoint(7, 5), raster::TextExtent("Hg", Font()));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(cell.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // The capital starts within the top third of the cell, not above it.
    EXPECT_LT(ink.top() - cell.top(), cell.height() / 3);
    // Just two colours means that no glyph edge was blended with the background.
    EXPECT_EQ(Colours(image), (std::set<QRgb>{qRgb(255, 255, 255), kRed.rgb()}));
}

TEST(RasterText, OpaqueTextFillsExactlyItsCell)
{
    QImage image = Filled(120, 60, kGreen);
    raster::TextOut(image, 4, 3, " AB ", Font(), kRed, kBlue);
    const QRect cell(QPoint(4, 3), raster::TextExtent(" AB ", Font()));
    // The outer spaces carry no ink, so the box reaches the cell's sides only if the background is
    // painted under them. The next check shows that no green is left inside.
    EXPECT_EQ(InkBox(image, kGreen.rgb()), cell);
    EXPECT_EQ(Colours(image.copy(cell)), (std::set<QRgb>{kBlue.rgb(), kRed.rgb()}));
}

TEST(RasterText, SamePixelsAtEveryResolutionAndPosition)
{
    QImage plain = Filled(100, 40);
    QImage dense = Filled(100, 40);
    // A font sized in pixels must ignore the picture's resolution; 300 / 0.0254 is about 11811
    // dots per metre.
    dense.setDotsPerMeterX(11811);  // 300 dpi
    dense.setDotsPerMeterY(11811);
    QImage shifted = Filled(100, 40);
    raster::TextOut(plain, 0, 0, "Pelmar", Font(), Qt::black);
    raster::TextOut(dense, 0, 0, "Pelmar", Font(), Qt::black);
    raster::TextOut(shifted, 3, 2, "Pelmar", Font(), Qt::black);
    EXPECT_TRUE(Differences(plain, dense).empty());
    const QRect ink = InkBox(plain, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top(), 0);
    EXPECT_EQ(InkBox(shifted, qRgb(255, 255, 255)), ink.translated(3, 2));
    // Equal boxes could still hold different glyph pixels, so the contents are compared too.
    EXPECT_EQ(plain.copy(ink), shifted.copy(ink.translated(3, 2)));
}

}  // namespace
