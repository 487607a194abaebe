/*
 * Draws figures on small pictures and compares them pixel by pixel with character art or with a
 * second drawing. One group checks the exact shape of each figure, another the symmetry of
 * ellipses over many sizes. The rest covers dashed frames and the NotXor pen, with which drawing a
 * figure a second time has to remove it.
 */
#include "PixelArt.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace rastertest;

using Figure = std::function<void(raster::Canvas&)>;

// One row of the shape table: the picture size, what to draw and the expected art. The name
// becomes part of the test's name, so it has to be unique and may hold only letters and digits.
struct FigureCase {
    const char* name;
    QSize size;
    Figure draw;
    const char* art;
};

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, CoverTheirBoxWithoutRightAndBottomEdge)
{
    QImage image = Filled(GetParam().size.width(), GetParam().size.height());
    raster::Canvas canvas(image);
    // The canvas works directly on the image, so the result can be read from it at once.
    GetParam().draw(canvas);
    EXPECT_EQ(Art(image), GetParam().art);
}

raster::Brush Solid(const QColor& colour) { return {false, colour}; }

// Right and bottom are exclusive: Rectangle(2, 1, 7, 5) covers columns 2 to 6 and rows 1 to 4.
// Swapped corners give the same box, and a box with equal left and right draws nothing. In the
// clipped case only what falls on the 4 by 3 picture is left: the top side in row 1 and the right
// side in column 1.
INSTANTIATE_TEST_SUITE_P(Raster, Figures,
    ::testing::Values(FigureCase{"Rectangle", {9, 6}, [](raster::Canvas& c) { c.Rectangle(2, 1, 7, 5); },
                          ".........\n"
                          "..#####..\n"
                          "..#...#..\n"
                          "..#...#..\n"
                          "..#####..\n"
                          ".........\n"},
        FigureCase{"RectangleCornersSwapped", {9, 6}, [](raster::Canvas& c) { c.Rectangle(7, 1, 2, 5); },
            ".........\n"
            "..#####..\n"
            "..#...#..\n"
            "..#...#..\n"
            "..#####..\n"
            ".........\n"},
        FigureCase{"RectangleFilled", {9, 6},
            [](raster::Canvas& c) {
                c.brush = Solid(kRed);
                // Corners are swapped here as well, and the fill takes only the inside, columns 3
                // to 5 and rows 2 to 3.
                c.Rectangle(7, 5, 2, 1);
            },
            ".........\n"
            "..#####..\n"
            "..#rrr#..\n"
            "..#rrr#..\n"
            "..#####..\n"
            ".........\n"},
        FigureCase{"EmptyBox", {4, 3}, [](raster::Canvas& c) { c.Rectangle(1, 0, 1, 3); },
            "....\n"
            "....\n"
            "....\n"},
        FigureCase{"RectangleOneWide", {4, 3}, [](raster::Canvas& c) { c.Rectangle(1, 0, 2, 3); },
            ".#..\n"
            ".#..\n"
            ".#..\n"},
        FigureCase{"WideRectangleCentredOnTheOutline", {12, 11},
            [](raster::Canvas& c) {
                // The outline runs along columns 3 and 8 and rows 3 and 7. A width of 3 adds one
                // pixel on either side, so the frame reaches from column 2 to 9 and row 2 to 8,
                // and just two pixels are left for the fill.
                c.pen.width = 3;
                c.brush = Solid(kBlue);
                c.Rectangle(3, 3, 9, 8);
            },
            "............\n"
            "............\n"
            "..########..\n"
            "..########..\n"
            "..########..\n"
            "..###bb###..\n"
            "..########..\n"
            "..########..\n"
            "..########..\n"
            "............\n"
            "............\n"},
        FigureCase{"Circle5", {5, 5}, [](raster::Canvas& c) { c.Ellipse(0, 0, 5, 5); },
            ".###.\n"
            "#...#\n"
            "#...#\n"
            "#...#\n"
            ".###.\n"},
        FigureCase{"Circle4", {4, 4}, [](raster::Canvas& c) { c.Ellipse(4, 4, 0, 0); },
            ".##.\n"
            "#..#\n"
            "#..#\n"
            ".##.\n"},
        FigureCase{"Ellipse8x6", {8, 6}, [](raster::Canvas& c) { c.Ellipse(0, 0, 8, 6); },
            "..####..\n"
            ".#....#.\n"
            "#......#\n"
            "#......#\n"
            ".#....#.\n"
            "..####..\n"},
        FigureCase{"EllipseFilled", {8, 6},
            [](raster::Canvas& c) {
                c.brush = Solid(kGreen);
                // The outline is the same as without a brush; the fill goes right up to it and not
                // beyond.
                c.Ellipse(0, 0, 8, 6);
            },
            "..####..\n"
            ".#gggg#.\n"
            "#gggggg#\n"
            "#gggggg#\n"
            ".#gggg#.\n"
            "..####..\n"},
        FigureCase{"FlatEllipseReachesItsBox", {10, 2}, [](raster::Canvas& c) { c.Ellipse(0, 0, 10, 2); },
            "##########\n"
            "##########\n"},
        FigureCase{"WideEllipse", {12, 10},
            [](raster::Canvas& c) {
                // The wide pen reaches one pixel outside the box, so the figure covers columns 1
                // to 10 and rows 1 to 8. With no brush set, the middle stays as it was.
                c.pen.width = 3;
                c.Ellipse(2, 2, 10, 8);
            },
            "............\n"
            "....####....\n"
            "..########..\n"
            ".##########.\n"
            ".###....###.\n"
            ".###....###.\n"
            ".##########.\n"
            "..########..\n"
            "....####....\n"
            "............\n"},
        FigureCase{"RoundRect", {12, 8}, [](raster::Canvas& c) { c.RoundRect(0, 0, 12, 8, 8, 6); },
            "..########..\n"
            ".#........#.\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            ".#........#.\n"
            "..########..\n"},
        FigureCase{"WideRoundRect", {14, 12},
            [](raster::Canvas& c) {
                // Again one pixel is added outside: the box of columns 2 to 11 and rows 2 to 9
                // grows to columns 1 to 12 and rows 1 to 10.
                c.pen.width = 3;
                c.RoundRect(2, 2, 12, 10, 6, 4);
            },
            "..............\n"
            "...########...\n"
            "..##########..\n"
            ".############.\n"
            ".###......###.\n"
            ".###......###.\n"
            ".###......###.\n"
            ".###......###.\n"
            ".############.\n"
            "..##########..\n"
            "...########...\n"
            "..............\n"},
        FigureCase{"RoundRectTinyCornersIsARectangle", {5, 4}, [](raster::Canvas& c) { c.RoundRect(0, 0, 5, 4, 1, 1); },
            "#####\n"
            "#...#\n"
            "#...#\n"
            "#####\n"},
        FigureCase{"RoundRectHugeCornersIsTheEllipse", {8, 6},
            [](raster::Canvas& c) { c.RoundRect(0, 0, 8, 6, 100, 100); },
            "..####..\n"
            ".#....#.\n"
            "#......#\n"
            "#......#\n"
            ".#....#.\n"
            "..####..\n"},
        FigureCase{"ClippedAtTheEdges", {4, 3}, [](raster::Canvas& c) { c.Rectangle(-2, 1, 2, 9); },
            "....\n"
            "##..\n"
            ".#..\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// Takes only a size, since these checks compare an ellipse with itself and need no stored art.
class EllipseShapes : public ::testing::TestWithParam<QSize> {};

TEST_P(EllipseShapes, AreSymmetricTouchTheirBoxAndTransposeWithIt)
{
    const int w = GetParam().width(), h = GetParam().height();
    QImage wide = Filled(w, h), tall = Filled(h, w);
    raster::Canvas(wide).Ellipse(0, 0, w, h);
    raster::Canvas(tall).Ellipse(0, 0, h, w);
    QImage transposed = Filled(h, w);
    // Swaps x and y by hand, so that the ellipse drawn in the tall box can be compared with the
    // wide one.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            transposed.setPixel(y, x, wide.pixel(x, y));
    EXPECT_EQ(Art(transposed), Art(tall));
    EXPECT_EQ(Art(wide.mirrored(true, false)), Art(wide));
    EXPECT_EQ(Art(wide.mirrored(false, true)), Art(wide));
    const QRgb black = qRgb(0, 0, 0);
    // Top and left are enough: the mirror checks above have already shown that bottom and right
    // look the same.
    bool top = false, left = false;
    for (int x = 0; x < w; ++x)
        top = top || wide.pixel(x, 0) == black;
    for (int y = 0; y < h; ++y)
        left = left || wide.pixel(0, y) == black;
    EXPECT_TRUE(top && left);
}

// The sizes mix odd and even sides and include very flat boxes and a single pixel, where rounding
// has the least room.
INSTANTIATE_TEST_SUITE_P(Raster, EllipseShapes,
    ::testing::Values(QSize(1, 1), QSize(2, 7), QSize(3, 10), QSize(9, 4), QSize(17, 6), QSize(40, 3), QSize(12, 2),
        QSize(33, 21), QSize(100, 64)));

TEST(RasterFigures, DashedFrameRunsClockwiseFromTheTopLeft)
{
    QImage image = Filled(30, 10);
    raster::Canvas canvas(image);
    canvas.pen.style = raster::PenStyle::Dash;
    // The pattern goes on round the corners without a new start. The second dash is the frame's
    // pixels 24 to 41 counted from 0: six on the top, nine down the right side with the lower
    // corner, and three along the bottom.
    canvas.Rectangle(0, 0, 30, 10);
    // 18 on, 6 off along the top, on down the right side, then back along
    // the bottom and up the left side.
    EXPECT_EQ(Art(image), "##################......######\n"
                          "#............................#\n"
                          "#............................#\n"
                          "#............................#\n"
                          "#............................#\n"
                          ".............................#\n"
                          ".............................#\n"
                          ".............................#\n"
                          ".............................#\n"
                          "..##################......####\n");
}

TEST(RasterFigures, NotXorFrameInvertsEachPixelOnce)
{
    QImage image = Filled(5, 4);
    raster::Canvas canvas(image);
    // A black pen in this mode inverts what is there. A corner drawn by both of its sides would be
    // inverted twice and show as background again.
    canvas.pen.mode = raster::PenMode::NotXor;
    canvas.Rectangle(0, 0, 5, 4);
    EXPECT_EQ(Art(image), "#####\n"
                          "#...#\n"
                          "#...#\n"
                          "#####\n");
}

class FiguresNotXorTwice : public ::testing::TestWithParam<std::pair<raster::Pen, Figure>> {};

// NotXor undoes itself: the same pen colour applied twice to a pixel gives back its old value,
// provided the second drawing touches the same pixels just as often.
TEST_P(FiguresNotXorTwice, RestoresEveryPixel)
{
    QImage image(40, 30, QImage::Format_RGB32);
    // The colours vary across the picture, so restoring has to work for many backgrounds. The
    // largest parts are 234, 232 and 204, so none goes over 255.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    const QImage before = image.copy();
    raster::Canvas canvas(image);
    canvas.pen = GetParam().first;
    // The brush is set too, so the fill has to obey the pen mode; a plainly painted red area would
    // not go away again.
    canvas.brush = Solid(kRed);
    GetParam().second(canvas);
    // The first drawing has to change something, or the comparison after the second would pass for
    // a figure that draws nothing.
    EXPECT_FALSE(Differences(before, image).empty());
    GetParam().second(canvas);
    EXPECT_TRUE(Differences(before, image).empty());
}

const raster::Pen kNotXorThin{Qt::black, 1, raster::PenStyle::Solid, raster::PenMode::NotXor};
// A coloured pen flips only some of the bits, unlike black, and its width of 5 makes outline and
// fill meet over a broad band.
const raster::Pen kNotXorWide{kBlue, 5, raster::PenStyle::Solid, raster::PenMode::NotXor};
const raster::Pen kNotXorDotted{Qt::black, 1, raster::PenStyle::Dot, raster::PenMode::NotXor};

// The round rectangle hangs over the left and bottom edges of the 40 by 30 picture, so clipping
// has to be the same in both drawings. The dotted figures add gaps in the outline.
INSTANTIATE_TEST_SUITE_P(Raster, FiguresNotXorTwice,
    ::testing::Values(std::pair{kNotXorThin, Figure([](raster::Canvas& c) { c.Ellipse(3, 2, 37, 27); })},
        std::pair{kNotXorWide, Figure([](raster::Canvas& c) { c.Ellipse(3, 2, 37, 27); })},
        std::pair{kNotXorWide, Figure([](raster::Canvas& c) { c.RoundRect(-5, 2, 30, 40, 12, 9); })},
        std::pair{kNotXorDotted, Figure([](raster::Canvas& c) { c.Rectangle(1, 1, 39, 29); })},
        std::pair{kNotXorDotted, Figure([](raster::Canvas& c) { c.Ellipse(1, 1, 39, 29); })}));

}  // namespace
