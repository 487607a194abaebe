/*
 * Checks StretchCopy, which scales by repeating or dropping whole pixels and never mixes colours.
 * The short form copies all of the source onto all of the target; the long form takes a rectangle
 * in each. Target pixels outside the target rectangle, or whose source pixel does not exist, keep
 * their colour, so most tests start from a target in a colour that would reveal a stray or missing
 * pixel.
 */
#include "PixelArt.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace rastertest;

// A column of distinct colours, so every target row tells its source row.
QImage NumberedRows(int rows)
{
    // The row number is stored in red, which keeps up to 256 rows apart.
    QImage image(1, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y)
        image.setPixel(0, y, qRgb(y, 100, 200));
    return image;
}

struct RowMapCase {
    int sourceRows;
    std::vector<int> picked;  // the source row each target row shows
};

class StretchRows : public ::testing::TestWithParam<RowMapCase> {};

TEST_P(StretchRows, TakeTheSourceRowUnderEachCentre)
{
    const QImage source = NumberedRows(GetParam().sourceRows);
    // The length of the expected list sets the target's height.
    QImage target = Filled(1, int(GetParam().picked.size()));
    raster::StretchCopy(source, target);
    std::vector<int> picked;
    for (int y = 0; y < target.height(); ++y)
        picked.push_back(qRed(target.pixel(0, y)));
    EXPECT_EQ(picked, GetParam().picked);
}

// Target row t shows source row floor((t + 0.5) * source / target). With 4 rows on 6, t = 1 gives
// 1.5 * 4 / 6 = 1, so a centre exactly on a border takes the later row. With 4 on 2 the results
// are 1 and 3.
INSTANTIATE_TEST_SUITE_P(Raster, StretchRows,
    ::testing::Values(RowMapCase{4, {0, 1, 1, 2, 3, 3}},                 // 1.5: odd rows twice
        RowMapCase{2, {0, 0, 0, 0, 1, 1, 1, 1}}, RowMapCase{4, {1, 3}},  // halving drops rows
        RowMapCase{2, {0, 0, 1, 1, 1}}, RowMapCase{3, {0, 1, 2}}));

TEST(RasterStretch, DoublesEveryPixel)
{
    const QImage source = FromArt("#r\n"
                                  "gb\n");
    QImage target = Filled(4, 4);
    raster::StretchCopy(source, target);
    EXPECT_EQ(Art(target), "##rr\n"
                           "##rr\n"
                           "ggbb\n"
                           "ggbb\n");
}

TEST(RasterStretch, NoBlendedColoursWhenScalingByOddFactors)
{
    QImage source(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // Red does not occur in the source, so an unpainted pixel would show up as a third colour.
    QImage target = Filled(13, 11, kRed);
    raster::StretchCopy(source, target);
    std::set<QRgb> colours;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x)
            colours.insert(target.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
}

TEST(RasterStretch, PartOfSourceOntoPartOfTargetLeavesTheRest)
{
    const QImage source = FromArt("....\n"
                                  ".#r.\n"
                                  "....\n");
    QImage target = Filled(6, 4, kGreen);
    raster::StretchCopy(source, QRect(1, 1, 2, 1), target, QRect(1, 1, 4, 2));
    EXPECT_EQ(Art(target), "gggggg\n"
                           "g##rrg\n"
                           "g##rrg\n"
                           "gggggg\n");
}

TEST(RasterStretch, ClipsToTargetAndSkipsWhatLiesOutsideTheSource)
{
    const QImage source = FromArt("#r\n");
    QImage target = FromArt("ggg\n"
                            "bbb\n");
    // Target rectangle hangs off the left; the source rectangle reaches past
    // the source's right edge, whose part leaves the target as it was, also
    // where a source row is repeated.
    raster::StretchCopy(source, QRect(0, 0, 3, 1), target, QRect(-1, 0, 3, 2));
    EXPECT_EQ(Art(target), "rgg\n"
                           "rbb\n");
}

TEST(RasterStretch, EmptyRectanglesDrawNothing)
{
    const QImage source = FromArt("#\n");
    QImage target = Filled(2, 2);
    // In turn a source without width, a target without height and a null source.
    raster::StretchCopy(source, QRect(0, 0, 0, 1), target, target.rect());
    raster::StretchCopy(source, source.rect(), target, QRect(0, 0, 2, 0));
    raster::StretchCopy(QImage(), target);
    EXPECT_EQ(Art(target), "..\n"
                           "..\n");
}

TEST(RasterStretch, SourceWithAlphaIsCopiedOpaque)
{
    QImage source(1, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(10, 20, 30, 255));
    QImage target = Filled(2, 1);
    raster::StretchCopy(source, target);
    // Compares the alpha byte as well, which qRgb sets to 255.
    EXPECT_EQ(target.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(target.pixel(1, 0), qRgb(10, 20, 30));
}

}  // namespace
