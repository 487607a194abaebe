/*
 * Pins down the arithmetic behind text and inset editing with small tables of inputs and expected
 * results. It covers the conversion between window and picture pixels, the sizing, hit testing and
 * dragging of insets, and the checks on dropped files. The functions get all they need as
 * arguments, so no window or fixture is built. Most tables take values on both sides of a limit,
 * which makes an off-by-one change show up.
 */
#include "pictedit/EditGeometry.h"

#include <gtest/gtest.h>

namespace {

struct Conversion {
    int window;
    double zoom;
    int picture;
};

TEST(EditGeometry, WindowToPictureRoundsHalvesToEven)
{
    // The picture value is the window value divided by the zoom: 511 / 1.5 = 340.67 gives 341.
    // Negative positions are allowed and keep their sign.
    const Conversion cases[] = {
        {100, 2.0, 50},
        {60, 2.0, 30},
        {101, 2.0, 50},
        {103, 2.0, 52},  // 50.5 → 50, 51.5 → 52
        {75, 1.5, 50},
        {74, 1.5, 49},
        {3, 1.5, 2},
        {-3, 1.5, -2},  // 49.33 → 49
        {341, 1.0, 341},
        {511, 1.5, 341},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(ToPicture(c.window, c.zoom), c.picture) << c.window << " at " << c.zoom;
}

TEST(EditGeometry, PictureLengthToWindowRoundsHalvesToEven)
{
    // The opposite direction multiplies. 127 × 1.5 = 190.5 goes down to 190 and 129 × 1.5 = 193.5
    // goes up to 194, each to its even neighbour.
    EXPECT_EQ(ToWindow(127, 1.5), 190);  // 190.5
    EXPECT_EQ(ToWindow(170, 1.5), 255);
    EXPECT_EQ(ToWindow(129, 1.5), 194);  // 193.5
    EXPECT_EQ(ToWindow(27, 2.0), 54);
    EXPECT_EQ(ToWindow(0, 1.5), 0);
}

TEST(EditGeometry, ShadowOffsetFollowsTextHeight)
{
    // The offsets match a twentieth of the height, rounded with halves to even: 30 / 20 = 1.5
    // gives 2, and 50 / 20 = 2.5 gives 2 as well, so the step to 3 comes at 51.
    const std::pair<int, int> cases[] = {
        {9, 0},
        {10, 0},
        {11, 1},
        {29, 1},
        {30, 2},
        {50, 2},
        {51, 3},
        {69, 3},
        {70, 4},
    };
    for (auto [height, offset] : cases)
        EXPECT_EQ(ShadowOffsetFor(height), offset) << "height " << height;
}

TEST(EditGeometry, InsetSizingCarriesOverFromEditToEdit)
{
    // Program start 170 × 127, then 640 × 480, 100 × 200, 640 × 480 again.
    InsetSizing s = InsetSizeForSource(QSize(640, 480), 170, 127);
    // A source wider than high keeps the width it is given and derives the height: 170 × 480 / 640
    // = 127.5.
    EXPECT_EQ(s.width, 170);
    EXPECT_EQ(s.height, 128);  // 127.5 goes to the even 128
    EXPECT_DOUBLE_EQ(s.aspect, 640.0 / 480.0);
    EXPECT_DOUBLE_EQ(s.aspectInverse, 480.0 / 640.0);
    // A source higher than wide keeps the height instead: 128 × 100 / 200 = 64. The next wide
    // source then starts from that 64, so the inset does not grow back to 170.
    s = InsetSizeForSource(QSize(100, 200), s.width, s.height);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 128);
    s = InsetSizeForSource(QSize(640, 480), s.width, s.height);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 48);
}

TEST(EditGeometry, AVerySlimSourceGivesAnEmptyInset)
{
    // 127 × 1 / 1000 = 0.127 rounds to zero, and no minimum is applied at this point.
    const InsetSizing s = InsetSizeForSource(QSize(1, 1000), 170, 127);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 127);
    EXPECT_EQ(InsetSizeForSource(QSize(1000, 1), 170, 127).height, 0);
}

TEST(EditGeometry, SquareSourceKeepsTheHeight)
{
    // Equal sides follow the rule for high sources: the height of 127 stays and the width becomes
    // the same.
    const InsetSizing s = InsetSizeForSource(QSize(300, 300), 170, 127);
    EXPECT_EQ(s.width, 127);
    EXPECT_EQ(s.height, 127);
}

struct Hit {
    QPoint pointer;
    InsetHit expected;
};

// Each edge can be caught from two pixels outside to two pixels inside. The left edge at 10
// therefore covers 8 to 12, and the right one at 110 covers 108 to 112.
TEST(EditGeometry, HoverFindsEdgesOfTheGrownFrame)
{
    // Frame from (10, 20), 100 × 50 client pixels.
    const Hit cases[] = {
        {{7, 40}, InsetHit::Outside}, {{8, 40}, InsetHit::Left}, {{12, 40}, InsetHit::Left},
        {{13, 40}, InsetHit::Inside}, {{107, 40}, InsetHit::Inside}, {{108, 40}, InsetHit::Right},
        {{112, 40}, InsetHit::Right}, {{113, 40}, InsetHit::Outside}, {{50, 18}, InsetHit::Top},
        {{50, 22}, InsetHit::Top}, {{50, 23}, InsetHit::Inside}, {{50, 68}, InsetHit::Bottom},
        {{50, 72}, InsetHit::Bottom}, {{50, 73}, InsetHit::Outside}, {{50, 17}, InsetHit::Outside},
        {{9, 19}, InsetHit::Left}, {{111, 71}, InsetHit::Right},  // corners count as left or right
    };
    for (const Hit& c : cases)
        EXPECT_EQ(HitTestInset({10, 20}, {100, 50}, c.pointer), c.expected) << c.pointer.x() << "," << c.pointer.y();
}

TEST(EditGeometry, MoveStartsOnlyInsideTheShrunkFrame)
{
    // The frame is shrunk by two pixels on each side, bounds included, so x may run from 12 to 108
    // and y up to 68. At x 12 the hover test still reports the left edge, so the two areas share
    // that column.
    EXPECT_FALSE(StartsInsetMove({10, 20}, {100, 50}, {11, 40}));
    EXPECT_TRUE(StartsInsetMove({10, 20}, {100, 50}, {12, 40}));
    EXPECT_TRUE(StartsInsetMove({10, 20}, {100, 50}, {108, 68}));
    EXPECT_FALSE(StartsInsetMove({10, 20}, {100, 50}, {109, 40}));
    EXPECT_FALSE(StartsInsetMove({10, 20}, {100, 50}, {50, 69}));
}

struct Resize {
    const char* name;
    // x and y are in window pixels while width and height are in picture pixels, so a drag has to
    // be divided by the zoom before it changes a size.
    InsetFrame start;
    std::int16_t edge;
    QPoint pointer;
    InsetScaling scaling;
    InsetFrame expected;
};

// The values are the two zoom factors, the flag for free scaling, and the aspect with its inverse.
// With the flag off, the side not being dragged follows from the aspect.
constexpr InsetScaling Locked4x3{1.0, 1.0, false, 4.0 / 3.0, 3.0 / 4.0};
constexpr InsetScaling Free4x3{1.0, 1.0, true, 4.0 / 3.0, 3.0 / 4.0};
constexpr InsetScaling Locked4x3Zoom15{1.5, 1.5, false, 4.0 / 3.0, 3.0 / 4.0};

TEST(EditGeometry, ResizeDragsOneEdge)
{
    // At zoom 1.5 the right edge gives (180 - 30) / 1.5 = 100, and the locked height 100 × 3 / 4 =
    // 75. The top edge moves 30 window pixels, so 75 - 20 = 55, and the width is 55 × 4 / 3 = 73.
    // The slim source would need a height of 60 × 1000 = 60000, which is held at 32767.
    const Resize cases[] = {
        {"right edge to the left stops at 48, the height follows", {0, 0, 160, 120}, InsetEdgeRight, {20, 50},
            Locked4x3, {0, 0, 48, 36}},
        {"right edge out", {0, 0, 160, 120}, InsetEdgeRight, {200, 50}, Locked4x3, {0, 0, 200, 150}},
        {"right edge at zoom 1.5", {30, 0, 160, 120}, InsetEdgeRight, {180, 50}, Locked4x3Zoom15, {30, 0, 100, 75}},
        {"bottom edge, free scaling changes only the height", {0, 0, 160, 120}, InsetEdgeBottom, {50, 200}, Free4x3,
            {0, 0, 160, 200}},
        {"bottom edge stops at 36", {0, 0, 160, 120}, InsetEdgeBottom, {50, 10}, Free4x3, {0, 0, 160, 36}},
        {"bottom edge, locked, the width follows", {0, 0, 160, 120}, InsetEdgeBottom, {50, 60}, Locked4x3,
            {0, 0, 80, 60}},
        {"left edge out grows and moves the corner", {50, 0, 100, 75}, InsetEdgeLeft, {30, 10}, Locked4x3,
            {30, 0, 120, 90}},
        {"left edge in shrinks", {50, 0, 100, 75}, InsetEdgeLeft, {70, 10}, Free4x3, {70, 0, 80, 75}},
        {"left edge across the minimum keeps 48 with the edge at the pointer", {50, 0, 60, 45}, InsetEdgeLeft, {70, 10},
            Free4x3, {70, 0, 48, 45}},
        {"left edge in at the minimum changes nothing", {70, 0, 48, 45}, InsetEdgeLeft, {90, 10}, Free4x3,
            {70, 0, 48, 45}},
        {"top edge in at zoom 1.5", {0, 30, 100, 75}, InsetEdgeTop, {10, 60}, Locked4x3Zoom15, {0, 60, 73, 55}},
        {"no edge", {0, 0, 100, 75}, InsetEdgeNone, {10, 10}, Locked4x3, {0, 0, 100, 75}},
        {"a slim source's locked height stays a 16-bit size", {0, 0, 1, 1000}, InsetEdgeRight, {60, 10},
            InsetScaling{1.0, 1.0, false, 0.001, 1000.0}, {0, 0, 60, 32767}},
    };
    for (const Resize& c : cases) {
        // The function changes the frame in place, so it works on a copy of the table entry.
        InsetFrame frame = c.start;
        ResizeInsetEdge(frame, c.edge, c.pointer, c.scaling);
        EXPECT_EQ(frame.x, c.expected.x) << c.name;
        EXPECT_EQ(frame.y, c.expected.y) << c.name;
        EXPECT_EQ(frame.width, c.expected.width) << c.name;
        EXPECT_EQ(frame.height, c.expected.height) << c.name;
    }
}

TEST(EditGeometry, ResizeCountsOnlyStrictlyInsideTheClient)
{
    // The borders do not count: valid positions run from 1 to 340 and from 1 to 255.
    const QSize client(341, 256);
    EXPECT_FALSE(InsideClient({0, 10}, client));
    EXPECT_FALSE(InsideClient({10, 0}, client));
    EXPECT_FALSE(InsideClient({341, 10}, client));
    EXPECT_FALSE(InsideClient({10, 256}, client));
    EXPECT_TRUE(InsideClient({1, 1}, client));
    EXPECT_TRUE(InsideClient({340, 255}, client));
}

TEST(EditGeometry, BlockIncludesItsBounds)
{
    // The arguments are size, corner and point. A block of 10 at x 40 includes both 40 and 50, so
    // it spans eleven positions.
    EXPECT_TRUE(InsideBlock({10, 10}, {0, 20}, {10, 30}));
    EXPECT_TRUE(InsideBlock({10, 10}, {40, 20}, {50, 30}));
    EXPECT_FALSE(InsideBlock({10, 10}, {40, 20}, {51, 30}));
    EXPECT_FALSE(InsideBlock({10, 10}, {40, 20}, {9, 10}));
    EXPECT_FALSE(InsideBlock({10, 10}, {40, 20}, {20, 31}));
}

TEST(EditGeometry, DroppedFilesMustBeOneBitmap)
{
    // The number of files is judged as well as the extension, and an empty list is refused like a
    // list of two. Upper and lower case make no difference.
    const std::pair<QStringList, DropCheck> cases[] = {
        {{"/home/op/BILD.bmp"}, DropCheck::Accepted},
        {{"/home/op/bild.BMP"}, DropCheck::Accepted},
        {{"/home/op/bild.bmpx"}, DropCheck::NotBitmap},
        {{"/home/op/bild"}, DropCheck::NotBitmap},
        {{"/home/op/bild.bm"}, DropCheck::NotBitmap},
        {{"/home/op.bmp/bild"}, DropCheck::NotBitmap},  // a dot in a folder name is no extension
        {{"/home/op/a.bmp", "/home/op/b.bmp"}, DropCheck::NotOneFile},
        {{}, DropCheck::NotOneFile},
    };
    for (const auto& [files, expected] : cases)
        EXPECT_EQ(CheckDroppedFiles(files), expected) << files.join(' ').toStdString();
}

TEST(EditGeometry, ExtensionIsCutToFiveCharacters)
{
    // The five characters include the dot. The cut still leaves a character after .BMP, so a
    // longer extension is not mistaken for a bitmap.
    EXPECT_EQ(DropExtension("/x/bild.bmpxyz"), ".BMPX");
    EXPECT_EQ(DropExtension("/x/bild.tar.Bmp"), ".BMP");
    EXPECT_EQ(DropExtension("/x/bild.äbc"), ".äBC");  // only a to z change
    EXPECT_EQ(DropExtension("/x/bild"), "");
}

TEST(EditGeometry, CornerDropScalesWithTheWindow)
{
    // The limit is 50 times zoomY for both coordinates and is itself excluded: at 1.5 it is 75, so
    // 74 counts and 75 does not. There is no lower limit, as the point at -5 shows.
    const struct {
        QPoint point;
        double zoomY;
        bool corner;
    } cases[] = {
        {{49, 49}, 1.0, true},
        {{50, 10}, 1.0, false},
        {{74, 74}, 1.5, true},
        {{75, 10}, 1.5, false},
        {{10, 75}, 1.5, false},
        {{99, 99}, 2.0, true},
        {{100, 0}, 2.0, false},
        {{-5, 10}, 1.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCornerDrop(c.point, c.zoomY), c.corner) << c.point.x() << "," << c.point.y() << " at " << c.zoomY;
}

}  // namespace
