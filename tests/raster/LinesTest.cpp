/*
 * Checks the lines a Canvas draws: which pixels they cover, and how pen width, style and mode
 * change them. MoveTo sets the pen position without drawing; LineTo draws from there and leaves
 * the position at its end. A thin line leaves out its end point, so a line that continues from it
 * does not paint the joint twice, while a wide line covers both ends with round caps. Tests that
 * set no pen rely on the canvas starting with a solid black one, 1 pixel wide.
 */
#include "PixelArt.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>

namespace {

using namespace rastertest;

struct LineCase {
    QPoint from, to;
    const char* art;
};

class ThinLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ThinLines, EndPointExcluded)
{
    QImage image = Filled(8, 4);
    raster::Canvas canvas(image);
    canvas.MoveTo(GetParam().from.x(), GetParam().from.y());
    canvas.LineTo(GetParam().to.x(), GetParam().to.y());
    EXPECT_EQ(Art(image), GetParam().art);
}

// From (0, 0) to (6, 2) the exact heights for x = 0 to 5 are 0, 0.33, 0.67, 1, 1.33 and 1.67,
// which gives rows 0, 0, 1, 1, 1, 2. The reverse line covers the same inner pixels and differs
// only in which end is missing. The steep line advances by rows, and its halves 1.5 and 2.5 go
// right to 2 and 3. Equal end points draw nothing.
INSTANTIATE_TEST_SUITE_P(Raster, ThinLines,
    ::testing::Values(LineCase{{2, 1}, {6, 1},
                          "........\n"
                          "..####..\n"
                          "........\n"
                          "........\n"},
        LineCase{{1, 0}, {1, 3},
            ".#......\n"
            ".#......\n"
            ".#......\n"
            "........\n"},
        LineCase{{0, 0}, {4, 4},
            "#.......\n"
            ".#......\n"
            "..#.....\n"
            "...#....\n"},
        LineCase{{0, 0}, {6, 2},
            "##......\n"
            "..###...\n"
            ".....#..\n"
            "........\n"},
        LineCase{{6, 2}, {0, 0},
            ".#......\n"
            "..###...\n"
            ".....##.\n"
            "........\n"},
        LineCase{{1, 0}, {3, 4},
            ".#......\n"
            "..#.....\n"
            "..#.....\n"
            "...#....\n"},
        LineCase{{-3, 1}, {3, 1},
            "........\n"
            "###.....\n"
            "........\n"
            "........\n"},
        LineCase{{3, 3}, {3, 3},
            "........\n"
            "........\n"
            "........\n"
            "........\n"}));

TEST(RasterLines, PenPositionFollowsTheLines)
{
    QImage image = Filled(6, 4);
    raster::Canvas canvas(image);
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    // Starts by painting (4, 1), the point the line before left out, which closes the corner.
    canvas.LineTo(4, 3);
    canvas.MoveTo(0, 3);
    canvas.LineTo(2, 3);
    EXPECT_EQ(Art(image), "......\n"
                          ".####.\n"
                          "....#.\n"
                          "##....\n");
}

TEST(RasterLines, WidePenHasRoundCapsAtBothEnds)
{
    QImage image = Filled(11, 5);
    raster::Canvas canvas(image);
    canvas.pen.width = 5;
    canvas.MoveTo(2, 2);
    canvas.LineTo(8, 2);
    // The pen reaches 2 pixels past each end, so x runs from 2 - 2 = 0 to 8 + 2 = 10. The outer
    // rows are one pixel shorter on both sides.
    EXPECT_EQ(Art(image), ".#########.\n"
                          "###########\n"
                          "###########\n"
                          "###########\n"
                          ".#########.\n");
}

TEST(RasterLines, EvenWidthLeansLeftAndUp)
{
    QImage image = Filled(6, 6);
    raster::Canvas canvas(image);
    canvas.pen.width = 4;
    canvas.pen.color = kRed;
    canvas.MoveTo(3, 3);
    canvas.LineTo(3, 4);
    // Width 4 around x = 3 covers columns 1 to 4, two to the left and one to the right. Rows run
    // from 3 - 2 = 1 to 4 + 1 = 5.
    EXPECT_EQ(Art(image), "......\n"
                          "..rr..\n"
                          ".rrrr.\n"
                          ".rrrr.\n"
                          ".rrrr.\n"
                          "..rr..\n");
}

struct StyleCase {
    raster::PenStyle style;
    // The expected middle row, with its own newline.
    const char* art;
};

class StyledLines : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyledLines, FollowTheWindowSystemPattern)
{
    QImage image = Filled(32, 3);
    raster::Canvas canvas(image);
    canvas.pen.style = GetParam().style;
    canvas.pen.width = 3;  // styled pens stay 1 pixel wide
    canvas.MoveTo(0, 1);
    canvas.LineTo(31, 1);
    const std::string empty(32, '.');
    EXPECT_EQ(Art(image), empty + "\n" + GetParam().art + empty + "\n");
}

// A dash is 18 on and 6 off, a dot 3 on and 3 off. The line covers x = 0 to 30, so the second dash
// is cut after 7 pixels and column 31 stays white.
INSTANTIATE_TEST_SUITE_P(Raster, StyledLines,
    ::testing::Values(StyleCase{raster::PenStyle::Dash, "##################......#######.\n"},
        StyleCase{raster::PenStyle::Dot, "###...###...###...###...###...#.\n"}));

TEST(RasterLines, NotXorInvertsWithBlackAndKeepsRedOnWhite)
{
    QImage image = FromArt("..##\n");
    raster::Canvas canvas(image);
    canvas.pen.mode = raster::PenMode::NotXor;
    canvas.MoveTo(0, 0);
    canvas.LineTo(4, 0);
    EXPECT_EQ(Art(image), "##..\n");

    QImage colours = FromArt(".#\n");
    raster::Canvas red(colours);
    red.pen = {kRed, 1, raster::PenStyle::Solid, raster::PenMode::NotXor};
    red.MoveTo(0, 0);
    red.LineTo(2, 0);
    EXPECT_EQ(colours.pixel(0, 0), kRed.rgb());         // NOT(red XOR white) is red
    EXPECT_EQ(colours.pixel(1, 0), qRgb(0, 255, 255));  // NOT(red XOR black) is cyan
}

class NotXorTwice : public ::testing::TestWithParam<raster::Pen> {};

// NOT(NOT(p XOR c) XOR c) is p again, so a second pass restores the picture provided it hits the
// same pixels as the first.
TEST_P(NotXorTwice, RestoresEveryPixel)
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
    const QImage before = image.copy();
    raster::Canvas canvas(image);
    canvas.pen = GetParam();
    const auto stroke = [&] {
        canvas.MoveTo(3, 4);
        canvas.LineTo(33, 21);
        canvas.LineTo(10, 25);
    };
    stroke();
    // Without this check a stroke that draws nothing would pass.
    EXPECT_FALSE(Differences(before, image).empty());
    stroke();
    EXPECT_TRUE(Differences(before, image).empty());
}

INSTANTIATE_TEST_SUITE_P(Raster, NotXorTwice,
    ::testing::Values(raster::Pen{Qt::black, 1, raster::PenStyle::Solid, raster::PenMode::NotXor},
        raster::Pen{Qt::black, 1, raster::PenStyle::Dash, raster::PenMode::NotXor},
        raster::Pen{kRed, 7, raster::PenStyle::Solid, raster::PenMode::NotXor}));

TEST(RasterLines, FarAwayLinesAreCheapAndClipped)
{
    QImage image = Filled(4, 2);
    raster::Canvas canvas(image);
    // The ends lie 4000000000 apart, more than a 32-bit int can hold, and walking there pixel by
    // pixel would take billions of steps for the four that show.
    canvas.MoveTo(-2000000000, 1);
    canvas.LineTo(2000000000, 1);
    // The wide line lies wholly outside and must add nothing, so row 0 stays white.
    canvas.pen.width = 9;
    canvas.MoveTo(-2000000000, -2000000000);
    canvas.LineTo(-1999999000, -2000000000);
    EXPECT_EQ(Art(image), "....\n"
                          "####\n");
}

TEST(RasterLines, AbsurdPenWidthsAreBounded)
{
    QImage image = Filled(4, 3);
    raster::Canvas canvas(image);
    // The largest 32-bit int. The pen covers the picture many times over, and both the line and
    // the ellipse outline must still fill it completely.
    canvas.pen.width = 2147483647;
    canvas.MoveTo(1, 1);
    canvas.LineTo(2, 1);
    EXPECT_EQ(Art(image), "####\n"
                          "####\n"
                          "####\n");
    image.fill(Qt::white);
    canvas.pen.color = kRed;
    canvas.Ellipse(1, 1, 3, 2);
    EXPECT_EQ(Art(image), "rrrr\n"
                          "rrrr\n"
                          "rrrr\n");
}

}  // namespace
