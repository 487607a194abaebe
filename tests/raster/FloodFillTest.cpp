/*
 * Checks Canvas::FloodFill on small pictures written as text and on one large field. The canvas
 * draws straight into the image it was given, so each test sets a brush, fills and then examines
 * that image. The area consists of pixels with exactly the start pixel's colour, joined by their
 * sides and not by their corners. The awkward cases are those where painting leaves a colour
 * unchanged, since visited pixels then look like unvisited ones.
 */
#include "PixelArt.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>

namespace {

using namespace rastertest;

struct FillCase {
    // Ends up in the test's name, so it must be unique and hold only characters GoogleTest accepts
    // there.
    const char* name;
    const char* before;
    // Column and row; a start outside the picture must change nothing.
    QPoint start;
    const char* after;
};

class FloodFills : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFills, PaintTheFourConnectedAreaOfOneColour)
{
    QImage image = FromArt(GetParam().before);
    raster::Canvas canvas(image);
    canvas.brush = {false, kRed};
    canvas.FloodFill(GetParam().start.x(), GetParam().start.y());
    EXPECT_EQ(Art(image), GetParam().after);
}

// In the island case the fill starts at the bottom right, goes round both sides and closes the
// ring, while the enclosed pixel (3, 3) stays white. StartOutside uses x = 3 where the last column
// is 2.
INSTANTIATE_TEST_SUITE_P(Raster, FloodFills,
    ::testing::Values(FillCase{"NoLeakThroughDiagonals",
                          "..#.....\n"
                          "...#....\n"
                          "....#...\n"
                          ".....#..\n",
                          {0, 3},
                          "rr#.....\n"
                          "rrr#....\n"
                          "rrrr#...\n"
                          "rrrrr#..\n"},
        FillCase{"InsideARing",
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n",
            {2, 2},
            "......\n"
            ".####.\n"
            ".#rr#.\n"
            ".####.\n"},
        FillCase{"AroundAnIslandAndBack",
            "#######\n"
            "#.....#\n"
            "#.###.#\n"
            "#.#.#.#\n"
            "#.###.#\n"
            "#.....#\n",
            {5, 5},
            "#######\n"
            "#rrrrr#\n"
            "#r###r#\n"
            "#r#.#r#\n"
            "#r###r#\n"
            "#rrrrr#\n"},
        FillCase{"AreaAlreadyInTheBrushColour", "rr.\n", {0, 0}, "rr.\n"},
        FillCase{"StartOutside", "...\n", {3, 0}, "...\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RasterFloodFill, NearlyTheSameColourIsAWall)
{
    QImage image = Filled(5, 2);
    // One step off in red here and in blue below is enough to stop the fill. Art shows both pixels
    // as '?'.
    image.setPixel(2, 0, qRgb(254, 255, 255));
    image.setPixel(2, 1, qRgb(255, 255, 254));
    raster::Canvas canvas(image);
    canvas.brush = {false, kRed};
    canvas.FloodFill(0, 1);
    EXPECT_EQ(Art(image), "rr?..\n"
                          "rr?..\n");
}

TEST(RasterFloodFill, HollowBrushFillsNothing)
{
    QImage image = Filled(3, 2);
    raster::Canvas canvas(image);
    // True makes the brush hollow, and its colour then has no effect.
    canvas.brush = {true, kRed};
    canvas.FloodFill(1, 1);
    EXPECT_EQ(Art(image), "...\n"
                          "...\n");
}

TEST(RasterFloodFill, NotXorPaintsEachPixelOnce)
{
    // A white brush in not-xor leaves every pixel as it is: the fill must
    // still end, and must not invert anything twice.
    QImage image = FromArt("..#\n"
                           "...\n");
    raster::Canvas canvas(image);
    canvas.pen.mode = raster::PenMode::NotXor;
    canvas.brush = {false, Qt::white};
    canvas.FloodFill(0, 0);
    EXPECT_EQ(Art(image), "..#\n"
                          "...\n");
    // The picture is still as it began, so this fill meets the same white area. Black inverts, and
    // a second visit would turn a pixel white again.
    canvas.brush = {false, Qt::black};
    canvas.FloodFill(0, 0);
    EXPECT_EQ(Art(image), "###\n"
                          "###\n");
}

TEST(RasterFloodFill, LargeSerpentineField)
{
    // Walls from alternate sides make one path through the whole field, the
    // case where a recursive fill would exhaust the stack.
    const int size = 1500;
    QImage image = Filled(size, size);
    // Walls stand in the odd columns, 1499 pixels high, with the gap at the bottom for x = 1, at
    // the top for x = 3, and so on in turn.
    for (int x = 1; x < size; x += 2)
        for (int y = 0; y < size - 1; ++y)
            image.setPixel(x, (x / 2) % 2 == 0 ? y : y + 1, qRgb(0, 0, 0));
    raster::Canvas canvas(image);
    canvas.brush = {false, kGreen};
    canvas.FloodFill(0, 0);
    int white = 0, green = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFFu;
            white += p == 0xFFFFFFu;
            green += p == (kGreen.rgb() & 0xFFFFFFu);
        }
    EXPECT_EQ(white, 0);
    // Every even column, plus the one gap cell of each wall.
    EXPECT_EQ(green, (size / 2) * size + size / 2);
}

}  // namespace
