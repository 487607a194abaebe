/*
 * Checks access to single pixels and the format a picture has after drawing. Outside the picture
 * SetPixel does nothing and GetPixel returns no value. Drawing on a picture in another format
 * turns that same object into Format_RGB32 and keeps its earlier content, which is checked for
 * three ways of drawing.
 */
#include "PixelArt.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>

namespace {

using namespace rastertest;

TEST(RasterPixels, SetAndGetInside)
{
    QImage image = Filled(4, 3);
    raster::SetPixel(image, 3, 2, kRed);
    raster::SetPixel(image, 0, 0, Qt::black);
    EXPECT_EQ(Art(image), "#...\n"
                          "....\n"
                          "...r\n");
    // Asserted, since the next line dereferences the optional.
    ASSERT_TRUE(raster::GetPixel(image, 3, 2).has_value());
    EXPECT_EQ(raster::GetPixel(image, 3, 2)->rgb(), kRed.rgb());
}

class PixelsOutside : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PixelsOutside, AreIgnored)
{
    const auto [x, y] = GetParam();
    QImage image = Filled(4, 3);
    const QImage before = image.copy();
    raster::SetPixel(image, x, y, Qt::black);
    EXPECT_TRUE(Differences(before, image).empty());
    EXPECT_FALSE(raster::GetPixel(image, x, y).has_value());
}

// The last pixel of a 4 x 3 picture is (3, 2), so x = 4 and y = 3 are the first values past it.
INSTANTIATE_TEST_SUITE_P(Raster, PixelsOutside,
    ::testing::Values(
        std::pair{-1, 0}, std::pair{0, -1}, std::pair{4, 0}, std::pair{0, 3}, std::pair{-100000, 100000}));

struct FormatCase {
    const char* name;
    QImage::Format format;
    // Must blacken pixel (1, 1) alone. A lambda fits here as long as it captures nothing.
    void (*draw)(QImage&);
};

class OtherFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OtherFormats, AreDrawnOnAsRgb32)
{
    QImage image(3, 2, GetParam().format);
    // A new QImage has uninitialised pixels.
    image.fill(Qt::white);
    GetParam().draw(image);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(Art(image), "...\n"
                          ".#.\n");
}

INSTANTIATE_TEST_SUITE_P(Raster, OtherFormats,
    ::testing::Values(
        FormatCase{"SetPixel", QImage::Format_RGB888, [](QImage& i) { raster::SetPixel(i, 1, 1, Qt::black); }},
        FormatCase{"Rectangle", QImage::Format_Grayscale8,
            [](QImage& i) {
                raster::Canvas canvas(i);
                // The right and bottom edges are left out, so this covers one pixel.
                canvas.Rectangle(1, 1, 2, 2);
            }},
        FormatCase{"StretchCopy", QImage::Format_RGB16,
            [](QImage& i) {
                QImage black(1, 1, QImage::Format_RGB32);
                black.fill(Qt::black);
                raster::StretchCopy(black, black.rect(), i, QRect(1, 1, 1, 1));
            }}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
