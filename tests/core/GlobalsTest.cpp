/*
 * Pins the start values of the global settings, transfer state and drawing tools, and checks the
 * helpers for window size, shadow colour, blank pictures and cursors. The fixture makes a fresh
 * start before each test, so the defaults can be read straight away. Tests of the reset itself
 * change globals or the working directory first and then call ResetSettingsAndState. The remaining
 * tests call one helper and compare its result or the globals it sets.
 */
#include "CoreFixture.h"
#include "core/ModeRecord.h"

#include <QBitmap>
#include <QDir>
#include <QTemporaryDir>

namespace {

using GlobalsDefaults = CoreTest;

TEST_F(GlobalsDefaults, SettingsAndStateStartAtTheirDefaults)
{
    EXPECT_EQ(PortNumber, 101);
    EXPECT_EQ(PortName, "COM2:");
    EXPECT_TRUE(CallSign.isEmpty());
    EXPECT_TRUE(PictureFileName.isEmpty());
    EXPECT_TRUE(StampCallSign);
    EXPECT_TRUE(MultiWindow);
    EXPECT_EQ(WindowSizeCode, 100);
    EXPECT_EQ(SettingsReserved, 277);
    EXPECT_TRUE(OverlapWindows);
    // Stored with blue in the high byte, so 0x0000FFFF is red plus green: yellow.
    EXPECT_EQ(TextShadowColor, 0x0000FFFFu);
    EXPECT_FALSE(Format4x3);
    EXPECT_FALSE(FreeInsetScaling);
    EXPECT_FALSE(ReceiveAfterTransmit);
    EXPECT_FALSE(NewWindowPerReceive);

    EXPECT_EQ(CommId, nullptr);
    EXPECT_EQ(ModeId, 1);
    ASSERT_NE(ModeRecord, nullptr);
    // The same 24 bytes stand in InitSequence, after its first four bytes and before its last
    // four.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ModeRecord->data()), 24),
        hex("FF21FE7CFF22F180FF230401FF24FBF6FF253500FF06FF08"));
    EXPECT_EQ(SyncLossLimit, 100);
    EXPECT_TRUE(FilterOn);

    EXPECT_EQ(TransferState, 256);
    for (std::int16_t value : {CurrentLine, TxColumn, RxCount, DisplayRow, ShadowRow, PictureWindowCount})
        EXPECT_EQ(value, 0);
    EXPECT_FALSE(ShadowActive);
    EXPECT_FALSE(ShadowPicture.has_value());
    EXPECT_EQ(RxByte, 0);
    EXPECT_TRUE(std::all_of(RxLine.begin(), RxLine.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(TxLine.begin(), TxLine.end(), [](auto b) { return b == 0; }));
    // The highest index is therefore 1030, the element that the reset test dirties.
    EXPECT_EQ(RxLine.size(), 1031u);
    EXPECT_FALSE(NextWindowReceives);
    EXPECT_FALSE(ReceiveNeedsNewWindow);

    EXPECT_TRUE(ActivePictureWindow.isNull());
    EXPECT_TRUE(EditorWindow.isNull());
    EXPECT_TRUE(SaveFileName.isEmpty());
    // Size and zoom match window size code 100, the default checked above.
    EXPECT_EQ(WindowClientWidth, 341);
    EXPECT_EQ(WindowClientHeight, 256);
    EXPECT_EQ(ZoomX, 1.0);
    EXPECT_EQ(ZoomY, 1.0);
}

TEST_F(GlobalsDefaults, ResetUndoesChangedState)
{
    PortNumber = 103;
    CallSign = "DL1ABC";
    ModeId = 5;
    TransferState = StateReceiving;
    // The last element, so a reset that clears one byte too few is caught.
    RxLine[1030] = 7;
    ShadowPicture = NewPicture();
    // Sets 682 × 512 and zoom 2.0, values that the reset has to take back along with the code.
    ApplyWindowSizeCode(300);
    ResetSettingsAndState();
    EXPECT_EQ(PortNumber, 101);
    EXPECT_TRUE(CallSign.isEmpty());
    EXPECT_EQ(ModeId, 1);
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(RxLine[1030], 0);
    EXPECT_FALSE(ShadowPicture.has_value());
    EXPECT_EQ(WindowClientWidth, 341);
    EXPECT_EQ(ZoomY, 1.0);
}

TEST_F(GlobalsDefaults, ToolStateStartsAtItsDefaults)
{
    EXPECT_EQ(EditorPen.width(), 1);
    EXPECT_EQ(EditorPen.color(), QColor(Qt::black));
    EXPECT_EQ(EditorPen.style(), Qt::SolidLine);
    EXPECT_EQ(EditorBrush.style(), Qt::NoBrush);
    // The colour is kept even though a brush without a style paints nothing.
    EXPECT_EQ(EditorBrush.color(), QColor(Qt::white));
    EXPECT_EQ(EditorInsetWidth, 170);
    EXPECT_EQ(EditorInsetHeight, 127);
    EXPECT_EQ(EditMode, 13);
    EXPECT_EQ(InsetWidth, 170);
    EXPECT_EQ(InsetHeight, 127);
    // About 1.339; the ratio and its inverse have to agree with the default inset of 170 × 127.
    EXPECT_DOUBLE_EQ(InsetAspect, 170.0 / 127.0);
    EXPECT_DOUBLE_EQ(InsetAspectInverse, 127.0 / 170.0);
    EXPECT_EQ(InsetDragState, 121);
    EXPECT_TRUE(ShadowTextOn);
    EXPECT_EQ(ShadowOffset, 3);
    EXPECT_EQ(TextFont.pixelSize(), 24);
    EXPECT_TRUE(TextFont.bold());
    EXPECT_EQ(TextFontColor, QColor(255, 0, 0));
    EXPECT_FALSE(WorkCopy.has_value());
}

TEST_F(GlobalsDefaults, StartDirectoryIsTheWorkingDirectoryWithOneSlash)
{
    struct Case {
        QString cwd, expected;
    };
    // An ordinary path gets a slash appended, while the root already ends in one and must not
    // become "//".
    for (const Case& c : {Case{startDir.path(), startDir.path() + "/"}, Case{"/", "/"}}) {
        ASSERT_TRUE(QDir::setCurrent(c.cwd));
        // The directory is read during the reset, so it has to be changed before this call.
        ResetSettingsAndState();
        EXPECT_EQ(StartDirectory, c.expected);
    }
    // Started in a directory removed since, the settings go nowhere near the root.
    QTemporaryDir removed;
    // The order matters: the process must be inside the directory before it is removed. Its path
    // can then no longer be determined, and a slash added to an empty path would name the root.
    ASSERT_TRUE(QDir::setCurrent(removed.path()));
    ASSERT_TRUE(removed.remove());
    ResetSettingsAndState();
    EXPECT_NE(StartDirectory, "/");
    EXPECT_FALSE(StartDirectory.startsWith("/")) << StartDirectory.toStdString();
}

TEST_F(GlobalsDefaults, WindowSizeCodeSetsClientSizeAndZoom)
{
    struct Case {
        std::int16_t code, width, height;
        double zoom;
    };
    // The rows build on each other: 250 and 0 expect 341 × 256 because code 100 was applied just
    // before them. Code 200 stands for one and a half times the size, where the width of 511.5
    // becomes 512.
    const Case cases[] = {
        {200, 512, 384, 1.5},
        {300, 682, 512, 2.0},
        {100, 341, 256, 1.0},
        {250, 341, 256, 1.0},  // unknown codes leave the last size
        {0, 341, 256, 1.0},
    };
    for (const Case& c : cases) {
        ApplyWindowSizeCode(c.code);
        EXPECT_EQ(WindowClientWidth, c.width) << c.code;
        EXPECT_EQ(WindowClientHeight, c.height) << c.code;
        EXPECT_EQ(ZoomX, c.zoom) << c.code;
        EXPECT_EQ(ZoomY, c.zoom) << c.code;
    }
    // Repeats the unknown code after a different size: 682 must stay, which rules out a fallback
    // to the default 341.
    ApplyWindowSizeCode(300);
    ApplyWindowSizeCode(7);
    EXPECT_EQ(WindowClientWidth, 682);
}

TEST_F(GlobalsDefaults, ShadowColourConvertsBetweenBgrAndRgb)
{
    EXPECT_EQ(ShadowColorOf(0x0000FFFF), QColor(255, 255, 0));
    // The low byte 0x56 becomes red, 0x34 stays green and the high byte 0x12 becomes blue; three
    // different values expose any swap.
    EXPECT_EQ(ShadowColorOf(0x00123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(BgrOf(QColor(0x56, 0x34, 0x12)), 0x00123456u);
    EXPECT_EQ(BgrOf(ShadowColorOf(0x00ABCDEF)), 0x00ABCDEFu);
}

TEST_F(GlobalsDefaults, NewPictureIsBlackAndFullSize)
{
    const QImage picture = NewPicture();
    EXPECT_EQ(picture.size(), QSize(341, 256));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    // The last pixel of 341 × 256, so the fill has to reach the far corner.
    EXPECT_EQ(picture.pixel(340, 255), qRgb(0, 0, 0));
}

// Each cursor is 32 × 32, has its hot spot where the tool acts, and shows
// something there (a transparent hot spot would hide where the tool hits).
TEST_F(GlobalsDefaults, CursorsHaveTheirHotSpotsOnTheirPicture)
{
    struct Case {
        int slot;
        QPoint hotSpot;
    };
    const Case cases[] = {
        {1, {5, 5}},
        {2, {15, 15}},
        {3, {8, 8}},
        {4, {3, 3}},
        {5, {7, 28}},
        {6, {3, 3}},
        {7, {3, 3}},
        {8, {5, 5}},
        {9, {4, 27}},
        {10, {15, 15}},
        {11, {3, 3}},
        {12, {4, 4}},
    };
    for (const Case& c : cases) {
        const QCursor& cursor = CustomCursors[c.slot];
        // The hot spot, bitmap and mask below mean something only for a cursor built from a
        // bitmap.
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << c.slot;
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.slot;
        const QImage bitmap = cursor.bitmap().toImage();
        const QImage mask = cursor.mask().toImage();
        ASSERT_EQ(bitmap.size(), QSize(32, 32)) << c.slot;
        // A set bit of a QBitmap comes out black in the image, so dark means set.
        const auto set = [](const QImage& image, QPoint p) { return qGray(image.pixel(p)) < 128; };
        EXPECT_TRUE(set(mask, c.hotSpot)) << c.slot;
        // Bitmap without mask (an inverting pixel) is undefined on X11.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                ASSERT_FALSE(set(bitmap, {x, y}) && !set(mask, {x, y})) << c.slot << " " << x << "," << y;
        }
    }
    // Slot 0 is no drawn cursor but the standard arrow, which is why the table starts at 1.
    EXPECT_EQ(CustomCursors[0].shape(), Qt::ArrowCursor);
}

// Two slots must never share one picture: the tools are told apart by it.
TEST_F(GlobalsDefaults, CursorPicturesDiffer)
{
    // Starting b after a compares each pair once and never a slot with itself. Two cursors count
    // as the same only if both bitmap and mask agree.
    for (int a = 1; a <= 12; ++a) {
        for (int b = a + 1; b <= 12; ++b) {
            const bool same = CustomCursors[a].bitmap().toImage() == CustomCursors[b].bitmap().toImage() &&
                              CustomCursors[a].mask().toImage() == CustomCursors[b].mask().toImage();
            EXPECT_FALSE(same) << a << " " << b;
        }
    }
}

}  // namespace
