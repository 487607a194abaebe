#include "PixelArt.h"
#include "Raster.h"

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

INSTANTIATE_TEST_SUITE_P(Raster, PixelsOutside,
                         ::testing::Values(std::pair{-1, 0}, std::pair{0, -1}, std::pair{4, 0}, std::pair{0, 3},
                                           std::pair{-100000, 100000}));

TEST(RasterPixels, OtherFormatsAreDrawnAsRgb32)
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(Qt::white);
    raster::SetPixel(image, 1, 1, kBlue);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(Art(image), "...\n"
                          ".b.\n");
}

}  // namespace
