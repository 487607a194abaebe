/*
 * Checks the mapping between picture rows and the byte lines a mode sends, in both directions.
 * PictureRowToProtocolLine reads one row into planes of colour samples, and ProtocolLinesToPicture
 * paints each line back into the row given by its index. The expected positions are written out by
 * hand, so a changed plane order or sample count shows here without any audio.
 */
#include "modem/ProtocolLine.h"

#include <gtest/gtest.h>

namespace kt9 {
namespace {

QImage Blank()
{
    QImage p(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    p.fill(qRgb(10, 20, 30));
    return p;
}

TEST(ProtocolLine, PlanesComeInTheLayoutsOrder)
{
    QImage p = Blank();
    p.setPixel(0, 7, qRgb(255, 128, 1));
    struct Case {
        const char* mode;
        int red, green, blue;
    };
    // Each entry gives where the row's first red, green and blue sample must stand: m1 has 341
    // samples a plane, so green is at 0, blue at 341 and red at 682.
    const Case cases[] = {{"m1", 682, 0, 341}, {"s1", 0, 341, 682}, {"sdx", 0, 340, 680}, {"m2", 340, 0, 170}};
    for (const Case& c : cases) {
        const ProtocolLine line = PictureRowToProtocolLine(p, 7, *FindAirMode(c.mode));
        EXPECT_EQ(line[c.red], 255) << c.mode;
        EXPECT_EQ(line[c.green], 128) << c.mode;
        EXPECT_EQ(line[c.blue], 1) << c.mode;
    }
}

TEST(ProtocolLine, HalfLayoutsReadEverySecondPixel)
{
    QImage p = Blank();
    p.setPixel(2, 0, qRgb(200, 0, 0));
    p.setPixel(3, 0, qRgb(100, 0, 0));
    const ProtocolLine line = PictureRowToProtocolLine(p, 0, *FindAirMode("s2"));
    ASSERT_EQ(line.size(), 510u);
    EXPECT_EQ(line[1], 200);  // sample 1 is pixel 2; pixel 3 is not sent
}

TEST(ProtocolLine, RowsOutsideThePictureAreWhite)
{
    const ProtocolLine line = PictureRowToProtocolLine(Blank(), 256, *FindAirMode("m1"));
    // The blank picture holds no 255, so white cannot have been read from it.
    EXPECT_EQ(line, ProtocolLine(1023, 255));
}

TEST(ProtocolLine, LinesLaidOutAsTheProgramDrawsThem)
{
    const AirMode& s2 = *FindAirMode("s2");
    ProtocolLine line(510, 0);
    for (int i = 0; i < 170; ++i)
        line[i] = static_cast<std::uint8_t>(i), line[170 + i] = 7, line[340 + i] = 9;
    const QImage p = ProtocolLinesToPicture({line}, s2);
    EXPECT_EQ(p.pixel(10, 0), qRgb(5, 7, 9));  // pixels 2i and 2i + 1 from sample i
    EXPECT_EQ(p.pixel(11, 0), qRgb(5, 7, 9));
    EXPECT_EQ(p.pixel(340, 0), p.pixel(339, 0));  // the column no sample carries repeats its neighbour
    EXPECT_EQ(p.pixel(0, 1), qRgb(0, 0, 0));      // no line, black row
}

TEST(ProtocolLine, FullLayoutRoundTripsThroughThePicture)
{
    QImage p = Blank();
    for (int x = 0; x < kPictureWidth; ++x)
        p.setPixel(x, 3, qRgb(x % 256, 255 - x % 256, (3 * x) % 256));
    for (const char* mode : {"m1", "s1", "t180"}) {
        const AirMode& m = *FindAirMode(mode);
        std::vector<ProtocolLine> lines(4);
        // The empty lines before it only move this one to row 3.
        lines[3] = PictureRowToProtocolLine(p, 3, m);
        const QImage back = ProtocolLinesToPicture(lines, m);
        for (int x = 0; x < kPictureWidth; ++x)
            ASSERT_EQ(back.pixel(x, 3), p.pixel(x, 3)) << mode << " x " << x;
    }
}

}  // namespace
}  // namespace kt9
