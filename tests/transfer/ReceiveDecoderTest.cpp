// The receive decoder: lines into pixels per layout, short and overlong
// lines, sync loss, picture starts, the shadow picture and its QRM undo, the
// rows drawn at each window size.
#include "TransferFixture.h"
#include "WireLines.h"

#include "raster/Raster.h"

namespace {

// Feeds encoded lines to a receiving window through its transfer tick, then compares picture,
// shadow and surface pixels and the global line counters with computed values. Receiving prepares
// the window and Lines builds the bytes. Samples travel as even bytes and odd bytes end a line,
// with 0xFF starting a picture. Marker has odd red and blue parts, so a pixel decoded from even
// samples cannot be mistaken for an untouched one.
const QRgb Marker = qRgb(1, 2, 3);
const QByteArray EndOfLine = Bytes({0x03});

// No picture start is added, so the lines go on at the current row: after 20 lines, a call with
// first 20 continues the picture, while 0xFF in front sends the same bytes to row 0.
QByteArray Lines(const Layout& layout, int first, int count)
{
    QByteArray bytes;
    for (int line = first; line < first + count; ++line)
        bytes += ReceivedLine(layout, line) + EndOfLine;
    return bytes;
}

class ReceiveTest : public TransferTest {
protected:
    // A window receiving in the layout's mode, its picture filled with Marker.
    TScanDraw& Receiving(const Layout& layout, std::int16_t sizeCode = 100)
    {
        SelectMode(layout.modeId);
        TScanDraw& window = OpenWindow(sizeCode);
        window.Picture.fill(Marker);
        window.FormPaint();
        SendPictureMessage(&window, Msg::Receive, Param::Start);
        // Drops the bytes written by the start message, so that later checks of the port see just
        // what the lines cause.
        port->takeWritten();
        return window;
    }

    // Picture row `row` holds received line `line`; unwritten columns keep Marker.
    static void ExpectRow(const QImage& picture, const Layout& layout, int row, int line)
    {
        // A failed ASSERT leaves this helper alone; the calling test runs on and can report more
        // rows.
        for (int x = 0; x < 341; ++x) {
            const QRgb expected = x < ColumnsWritten(layout) ? ReceivedPixel(layout, x, line) : Marker;
            ASSERT_EQ(picture.pixel(x, row), expected) << "x " << x << " row " << row;
        }
    }
};

class ReceiveByLayout : public ReceiveTest, public ::testing::WithParamInterface<Layout> {};

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReceiveByLayout, ::testing::ValuesIn(Layouts), [](const auto& c) { return std::string(c.param.name); });

TEST_P(ReceiveByLayout, LinesBecomePictureRowsAndAreShownAtOnce)
{
    const Layout& layout = GetParam();
    TScanDraw& w = Receiving(layout);
    Receive(w, Lines(layout, 0, 3));

    // The end byte decodes the line, moves CurrentLine on and empties the buffer count, hence 3
    // and 0.
    EXPECT_EQ(CurrentLine, 3);
    EXPECT_EQ(RxCount, 0);
    for (int row = 0; row < 3; ++row) {
        ExpectRow(w.Picture, layout, row, row);
        // At size code 100 the surface has one pixel for each picture pixel, so the two compare
        // directly without stretching.
        for (int x = 0; x < 341; ++x)
            ASSERT_EQ(w.Surface().pixel(x, row), w.Picture.pixel(x, row)) << "surface x " << x;
    }
    for (int x = 0; x < 341; ++x)
        ASSERT_EQ(w.Picture.pixel(x, 3), Marker);
}

TEST_P(ReceiveByLayout, ShortLineStaysInTheBufferAndCounts)
{
    const Layout& layout = GetParam();
    TScanDraw& w = Receiving(layout);
    const QByteArray line = ReceivedLine(layout, 0);
    // One byte under the least count is the longest line that still counts as short, which pins
    // the limit exactly.
    const int shortCount = layout.leastBytes - 1;

    Receive(w, line.left(shortCount) + Bytes({0x01}));
    EXPECT_EQ(w.ShortLines, 1);
    // The samples stay buffered after the early end byte; without that the second half could not
    // complete row 0.
    EXPECT_EQ(RxCount, shortCount);
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(w.Picture.pixel(0, 0), Marker);

    // The rest of the line completes it.
    Receive(w, line.mid(shortCount) + Bytes({0x01}));
    EXPECT_EQ(CurrentLine, 1);
    ExpectRow(w.Picture, layout, 0, 0);
}

TEST_P(ReceiveByLayout, OverlongLineClampsAndDecodesOnce)
{
    const Layout& layout = GetParam();
    TScanDraw& w = Receiving(layout);
    QByteArray overlong = ReceivedLine(layout, 0);
    // The padding is even, so it reads as further samples and not as a line end. It brings the
    // line to 2000 bytes, beyond maxCount in each layout.
    overlong += QByteArray(2000 - overlong.size(), '\x40');

    Receive(w, overlong);
    // The count stops at maxCount and the surplus is dropped, so the real samples at the front are
    // still there when the end byte decodes them.
    EXPECT_EQ(RxCount, layout.maxCount);
    Receive(w, EndOfLine);
    EXPECT_EQ(CurrentLine, 1);
    EXPECT_EQ(RxCount, 0);
    ExpectRow(w.Picture, layout, 0, 0);
}

TEST_P(ReceiveByLayout, NoByteSequenceLeavesTheBuffers)
{
    const Layout& layout = GetParam();
    TScanDraw& w = Receiving(layout);
    // Every byte value, long runs of samples and of end bytes, in a scrambled order.
    QByteArray noise;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    unsigned state = 12345;
    for (int i = 0; i < 60000; ++i) {
        state = state * 1103515245u + 12345u;
        // About 2 bytes in 1000 come out odd, so a run of samples averages some 500 bytes: long
        // enough to overfill the buffer at times, short enough to complete lines at others.
        const bool even = (state >> 16) % 1000 < 998;
        // Clearing bit 0 makes a sample, setting it makes an end byte; 0xFE | 1 gives 0xFF, so
        // picture starts turn up as well. The cast keeps the low eight bits.
        noise.append(static_cast<char>(even ? (state >> 8) & 0xFE : (state >> 8) | 1));
    }
    Receive(w, noise);
    EXPECT_GE(RxCount, 0);
    EXPECT_LE(RxCount, layout.maxCount);
    EXPECT_GE(CurrentLine, 0);
    EXPECT_LE(CurrentLine, 255);
    EXPECT_LE(ShadowRow, 255);
}

TEST_F(ReceiveTest, HalfLayoutSetsPixelPairsAndKeepsColumn340)
{
    const Layout& layout = Layouts[3];  // HalfRGB
    TScanDraw& w = Receiving(layout);
    Receive(w, Lines(layout, 0, 1));
    // Sample i fills columns 2i and 2i + 1, so the last one, 169, fills 338 and 339. That leaves
    // column 340 without a sample.
    for (int i : {0, 1, 84, 169}) {
        const QRgb expected = qRgb(Sample(0, i, 0), Sample(1, i, 0), Sample(2, i, 0));
        EXPECT_EQ(w.Picture.pixel(2 * i, 0), expected);
        EXPECT_EQ(w.Picture.pixel(2 * i + 1, 0), expected);
    }
    EXPECT_EQ(w.Picture.pixel(340, 0), Marker);
}

TEST_F(ReceiveTest, SyncLossRestartsAfterTheLimitAndPictureStartResetsTheCount)
{
    TScanDraw& w = Receiving(Martin1Layout);
    // The byte counts below are built on this limit: 100 short lines are still allowed and one
    // more is too many.
    ASSERT_EQ(SyncLossLimit, 100);
    Receive(w, Lines(Martin1Layout, 0, 12));
    ASSERT_TRUE(ShadowActive);
    ASSERT_TRUE(main.qrmEnabled);

    // 50 short lines, then a picture start: the count begins again.
    Receive(w, QByteArray(50, '\x01') + Bytes({0xFF}));
    EXPECT_EQ(w.ShortLines, 0);
    Receive(w, QByteArray(100, '\x01'));
    EXPECT_EQ(w.ShortLines, 100);
    EXPECT_TRUE(ShadowActive);
    EXPECT_TRUE(main.qrmEnabled);

    // Three whole lines do not clear the count. It is still at the limit of 100, which is why a
    // single short line afterwards loses the picture.
    Receive(w, Lines(Martin1Layout, 0, 3));
    EXPECT_EQ(CurrentLine, 3);
    // The 101st short line in a row: the picture is lost.
    Receive(w, Bytes({0x01}));
    EXPECT_EQ(w.ShortLines, 0);
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(DisplayRow, 0);
    EXPECT_EQ(ShadowRow, 0);
    EXPECT_FALSE(ShadowActive);
    EXPECT_FALSE(main.qrmEnabled);
}

TEST_F(ReceiveTest, PictureStartRestartsAtLineZeroWhileTheShadowRunsOn)
{
    TScanDraw& w = Receiving(Martin1Layout);
    Receive(w, Lines(Martin1Layout, 0, 20));
    ASSERT_EQ(ShadowRow, 20);

    Receive(w, Bytes({0xFF}) + Lines(Martin1Layout, 100, 5));
    EXPECT_EQ(CurrentLine, 5);
    EXPECT_EQ(ShadowRow, 25);
    ASSERT_TRUE(ShadowPicture);
    for (int k = 0; k < 5; ++k) {
        ExpectRow(w.Picture, Martin1Layout, k, 100 + k);
        ExpectRow(*ShadowPicture, Martin1Layout, 20 + k, 100 + k);
        // The shadow's top rows still hold the first lines, although the picture's own have been
        // overwritten.
        ExpectRow(*ShadowPicture, Martin1Layout, k, k);
    }
}

TEST_F(ReceiveTest, ShadowEndsAtRow255AndAPictureStartThenResetsItsRow)
{
    TScanDraw& w = Receiving(Martin1Layout);
    Receive(w, Lines(Martin1Layout, 0, 20));
    // 20 rows before the picture start and 234 after it bring the shadow to row 254, one short of
    // its end.
    Receive(w, Bytes({0xFF}) + Lines(Martin1Layout, 0, 234));
    EXPECT_TRUE(ShadowActive);
    EXPECT_EQ(ShadowRow, 254);
    Receive(w, Lines(Martin1Layout, 234, 1));
    EXPECT_FALSE(ShadowActive);
    // Once the shadow has ended, its row matches the current picture's line count, 234 + 1 = 235,
    // and no longer the 255 it had reached.
    EXPECT_EQ(ShadowRow, 235);
    ASSERT_TRUE(ShadowPicture);
    EXPECT_EQ(*ShadowPicture, w.Picture);

    // With the shadow off, a picture start sets its row to 0 too; while it runs, the row is kept.
    Receive(w, Bytes({0xFF}));
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(ShadowRow, 0);
}

TEST_F(ReceiveTest, ShadowQrmAndWatchdogFollowTheLines)
{
    // Keeps the reception in this window when the picture ends, so that w can be checked to the
    // last line.
    MultiWindow = false;
    TScanDraw& w = Receiving(Martin1Layout);
    Receive(w, Lines(Martin1Layout, 0, 9) + QByteArray(5, '\x01'));
    EXPECT_FALSE(ShadowActive);
    EXPECT_FALSE(main.qrmEnabled);
    EXPECT_EQ(w.ShortLines, 5);

    // The tenth whole line turns the shadow on and clears the short-line count. The five short
    // lines in between did not move CurrentLine.
    Receive(w, Lines(Martin1Layout, 9, 1));  // the end byte of line 9
    EXPECT_EQ(w.ShortLines, 0);
    EXPECT_TRUE(ShadowActive);
    EXPECT_EQ(ShadowRow, 10);
    EXPECT_TRUE(main.qrmEnabled);
    ASSERT_TRUE(ShadowPicture);
    EXPECT_EQ(*ShadowPicture, w.Picture);

    // 10 + 219 makes 229 lines, the last count at which the watchdog is still off.
    Receive(w, Lines(Martin1Layout, 10, 219));
    EXPECT_FALSE(main.qrmTimer.isActive());
    Receive(w, Lines(Martin1Layout, 229, 1));  // line 230 decoded
    EXPECT_TRUE(main.qrmTimer.isActive());

    Receive(w, Lines(Martin1Layout, 230, 25));
    EXPECT_FALSE(ShadowActive);  // ShadowRow reached 255
    EXPECT_FALSE(main.qrmEnabled);
    EXPECT_TRUE(port->written().isEmpty());

    Receive(w, Lines(Martin1Layout, 255, 1));
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x01}));
    EXPECT_FALSE(main.qrmTimer.isActive());
    EXPECT_EQ(CurrentLine, 0);
}

TEST_F(ReceiveTest, QrmUndoRestoresTheShadowAndGoesOnAtItsRow)
{
    TScanDraw& w = Receiving(Martin1Layout, 200);
    Receive(w, Lines(Martin1Layout, 0, 120));
    // QImage shares its data until one side is written to, so this copy keeps the rows as they are
    // now.
    const QImage before = w.Picture;
    // A false picture start at line 120, and three lines over the top.
    Receive(w, Bytes({0xFF}) + Lines(Martin1Layout, 50, 3));
    // A value other than 0 makes it visible that the undo clears the count.
    w.ShortLines = 7;

    SendPictureMessage(TransferWindow, Msg::Qrm);
    EXPECT_EQ(CurrentLine, 123);
    EXPECT_EQ(DisplayRow, 184);  // 1.5 × 123 = 184.5, halves to even
    EXPECT_EQ(w.ShortLines, 0);
    for (int row = 0; row < 120; ++row)
        ASSERT_EQ(w.Picture.copy(0, row, 341, 1), before.copy(0, row, 341, 1)) << "row " << row;
    ExpectRow(w.Picture, Martin1Layout, 120, 50);
    QImage shown(512, 384, QImage::Format_RGB32);
    // The undo has to redraw the whole surface, so it is compared with the complete picture
    // stretched to 512 by 384.
    raster::StretchCopy(w.Picture, shown);
    EXPECT_EQ(w.Surface(), shown);

    Receive(w, Lines(Martin1Layout, 7, 1));
    ExpectRow(w.Picture, Martin1Layout, 123, 7);
}

TEST_F(ReceiveTest, QrmDoesNothingWithoutShadowOrReception)
{
    TScanDraw& idle = OpenWindow();
    idle.Picture.fill(Marker);
    ShadowPicture = NewPicture();
    // Shadow state is set by hand here: an active shadow alone must not change a window that is
    // not receiving.
    ShadowActive = true;
    SendPictureMessage(&idle, Msg::Qrm);
    EXPECT_EQ(idle.Picture.pixel(10, 10), Marker);

    TScanDraw& w = Receiving(Martin1Layout);
    // Five lines are fewer than the ten that turn the shadow on, so there is nothing to restore.
    Receive(w, Lines(Martin1Layout, 0, 5));
    const QImage before = w.Picture;
    SendPictureMessage(&w, Msg::Qrm);
    EXPECT_EQ(w.Picture, before);
    EXPECT_EQ(CurrentLine, 5);
}

TEST_F(ReceiveTest, ModeSwitchMidLineDecodesInTheNewPlaneOrder)
{
    TScanDraw& w = Receiving(Martin1Layout);
    Receive(w, Lines(Martin1Layout, 0, 2));
    const QByteArray line = ReceivedLine(Scottie1Layout, 2);
    Receive(w, line.left(500));
    // The first 500 bytes are already buffered when the mode changes. A line is decoded at its end
    // byte with the layout chosen by then, so the whole line follows Scottie 1, while row 1 keeps
    // its Martin 1 pixels.
    SelectMode(Scottie1Layout.modeId);
    Receive(w, line.mid(500) + EndOfLine);
    ExpectRow(w.Picture, Martin1Layout, 1, 1);
    ExpectRow(w.Picture, Scottie1Layout, 2, 2);
}

// How often even and odd picture lines appear in the window. With 128 of each, code 200 gives 128
// × 1 + 128 × 2 = 384 rows.
struct SizeCase {
    std::int16_t code;
    int rows;
    int copiesOfEven, copiesOfOdd;
};

class ReceiveAtSize : public ReceiveTest, public ::testing::WithParamInterface<SizeCase> {};

INSTANTIATE_TEST_SUITE_P(Sizes, ReceiveAtSize,
    ::testing::Values(SizeCase{100, 256, 1, 1}, SizeCase{200, 384, 1, 2}, SizeCase{300, 512, 2, 2}),
    [](const auto& c) { return std::to_string(c.param.code); });

TEST_P(ReceiveAtSize, TheWholePictureFillsEveryWindowRowInOrder)
{
    const SizeCase size = GetParam();
    TScanDraw& w = Receiving(Martin1Layout, size.code);
    // What the surface shows once line 255 is in, before the end of the
    // picture repaints the window.
    QImage shown;
    std::int16_t rowsAtEnd = -1;
    main.onRefresh = [&](std::int16_t role) {
        // The first refresh with the idle role comes as the picture ends; the null check keeps
        // later ones from replacing the snapshot.
        if (role == RoleIdle && shown.isNull()) {
            shown = w.Surface().copy();
            rowsAtEnd = DisplayRow;
        }
    };
    Receive(w, Lines(Martin1Layout, 0, 256));
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(shown.height(), size.rows);
    if (size.code != 100) {
        EXPECT_EQ(rowsAtEnd, size.rows);
    }

    int windowRow = 0;
    for (int line = 0; line < 256; ++line) {
        const int copies = line % 2 == 0 ? size.copiesOfEven : size.copiesOfOdd;
        QImage row(shown.width(), 1, QImage::Format_RGB32);
        // Stretches one picture line to the window's width; its copies in the window must all
        // equal this row.
        raster::StretchCopy(w.Picture, QRect(0, line, 341, 1), row, row.rect());
        for (int c = 0; c < copies; ++c, ++windowRow)
            ASSERT_EQ(shown.copy(0, windowRow, shown.width(), 1), row) << "line " << line << " row " << windowRow;
    }
    EXPECT_EQ(windowRow, size.rows);
}

}  // namespace
