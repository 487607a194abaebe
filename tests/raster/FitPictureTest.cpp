/*
 * Checks how a picture is scaled into a 341 x 256 frame, and how one side is derived from a box.
 * FitRect works on sizes alone, so a table covers it. FitPicture also draws and returns the area
 * it used, so its tests look at single pixels on both sides of the expected edges. AspectFit, at
 * the end, has other rules than FitRect for slivers and for results larger than the box.
 */
#include "raster/FitPicture.h"
#include "PixelArt.h"

#include <gtest/gtest.h>

namespace {

using namespace rastertest;

// Slightly narrower than 4:3, so a 640 x 480 source is limited by the width and gets 480 * 341 /
// 640 = 255.75 rows.
const QSize kFrame{341, 256};

struct FitCase {
    QSize source;
    bool keepAspect;
    QRect placed;
};

class FitRects : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRects, PlaceTheSourceInsideTheFrame)
{
    EXPECT_EQ(raster::FitRect(GetParam().source, kFrame, GetParam().keepAspect), GetParam().placed)
        << GetParam().source.width() << " x " << GetParam().source.height();
}

// Sizes round half to even, but the centring offset drops its half: 5 x 512 becomes 2 wide, and
// (341 - 2) / 2 = 169.5 gives 169, not 170. A side that would round to 0 is kept at 1. A source
// without area gives an empty rectangle, with or without aspect.
INSTANTIATE_TEST_SUITE_P(Raster, FitRects,
    ::testing::Values(FitCase{{640, 480}, true, {0, 0, 341, 256}},  // 255.75 → 256
        FitCase{{256, 256}, true, {42, 0, 256, 256}}, FitCase{{100, 200}, true, {106, 0, 128, 256}},
        FitCase{{320, 256}, true, {10, 0, 320, 256}},  // between 1 and 341/256
        FitCase{{341, 256}, true, {0, 0, 341, 256}}, FitCase{{800, 100}, true, {0, 106, 341, 43}},  // 42.625 → 43
        FitCase{{5, 512}, true, {169, 0, 2, 256}},                                                  // 2.5 → 2
        FitCase{{682, 5}, true, {0, 127, 341, 2}},                                                  // 2.5 → 2
        FitCase{{10000, 1}, true, {0, 127, 341, 1}},                                                // a sliver stays
        FitCase{{320, 256}, false, {0, 0, 341, 256}}, FitCase{{100, 200}, false, {0, 0, 341, 256}},
        FitCase{{0, 200}, true, {}}, FitCase{{0, 0}, false, {}}));

TEST(RasterFitPicture, SquareSourceLeavesTheSidesAsTheyWere)
{
    QImage target = Filled(341, 256, kGreen);
    const QImage source = Filled(256, 256, kRed);
    EXPECT_EQ(raster::FitPicture(source, target, true), QRect(42, 0, 256, 256));
    // 256 columns from x = 42 end at 297, so 41 and 298 are the nearest ones that must stay green.
    for (const int x : {0, 41, 298, 340})
        EXPECT_EQ(target.pixel(x, 128), kGreen.rgb()) << x;
    for (const int x : {42, 297})
        for (const int y : {0, 255})
            EXPECT_EQ(target.pixel(x, y), kRed.rgb()) << x << "," << y;
}

// Filling the full width would need 256 * 341 / 320 = 272.8 rows and lose the bottom ones. The
// height limits the scale to 1 instead, which puts the picture in columns 10 to 329.
TEST(RasterFitPicture, NearlyFrameShapedSourceKeepsItsBottomRows)
{
    QImage source = Filled(320, 256, kRed);
    for (int x = 0; x < 320; ++x)
        source.setPixel(x, 255, kBlue.rgb());
    QImage target = Filled(341, 256, kGreen);
    raster::FitPicture(source, target, true);
    EXPECT_EQ(target.pixel(10, 0), kRed.rgb());
    EXPECT_EQ(target.pixel(329, 255), kBlue.rgb());
    EXPECT_EQ(target.pixel(9, 128), kGreen.rgb());
    EXPECT_EQ(target.pixel(330, 128), kGreen.rgb());
}

TEST(RasterFitPicture, StretchedToTheFrameWithoutAspect)
{
    QImage source = Filled(100, 200, kRed);
    source.setPixel(0, 0, kBlue.rgb());
    source.setPixel(99, 199, qRgb(0, 0, 0));
    QImage target = Filled(341, 256, kGreen);
    EXPECT_EQ(raster::FitPicture(source, target, false), QRect(0, 0, 341, 256));
    EXPECT_EQ(target.pixel(0, 0), kBlue.rgb());
    EXPECT_EQ(target.pixel(340, 255), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(170, 128), kRed.rgb());
}

TEST(RasterFitPicture, NullSourceDrawsNothing)
{
    QImage target = Filled(341, 256, kGreen);
    EXPECT_TRUE(raster::FitPicture(QImage(), target, true).isEmpty());
    EXPECT_EQ(target.pixel(170, 128), kGreen.rgb());
}

}  // namespace

// One side is taken from the box and the other follows from the source's shape, even past the box,
// as 128 against 127 in the first case.
TEST(RasterAspectFit, LandscapeKeepsTheWidthOtherwiseTheHeight)
{
    struct Case {
        QSize source, box, expected;
    };
    const Case cases[] = {
        {{640, 480}, {170, 127}, {170, 128}},      // landscape: 127.5 rounds to even
        {{480, 640}, {170, 127}, {95, 127}},       // portrait: 95.25
        {{300, 300}, {170, 127}, {127, 127}},      // square counts as portrait
        {{1, 1000}, {170, 127}, {0, 127}},         // a sliver keeps no width
        {{1, 2}, {170, 32767}, {16384, 32767}},    // 16383.5 rounds to even
        {{3, 1}, {100000, 127}, {100000, 32767}},  // a side past 16 bits is held at 32767
        {{}, {170, 127}, {170, 127}},              // empty source: the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(raster::AspectFit(c.source, c.box), c.expected) << c.source.width() << "x" << c.source.height();
}
