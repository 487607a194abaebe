/*
 * Drives a text entry in a picture window with mouse and key events and compares the picture,
 * caret, frame, caption and command state that follow. An entry has two steps: text is typed at a
 * caret, then the finished block is placed and can be dragged until Esc or the right button ends
 * the edit. Expected pictures come from WithLines, which writes the same lines on a picture saved
 * before the typing. The expectations read the global font when they are called, so a comparison
 * needs the font the entry drew with. Clicks are in window pixels, WithLines works in picture
 * pixels.
 */
#include "pictedit/TextEntry.h"
#include "PictureWindowFixture.h"
#include "pictedit/EditGeometry.h"
#include "transfer/CommandMessages.h"

#include <QInputMethodEvent>
#include <QTest>

namespace {

// The captions are compared character by character. The two placing hints differ in one word,
// depending on whether a right click or Esc ended the typing step.
const QString EntryHint = "Texteingabe beenden = rechte Maustaste";
const QString PlacingHintAfterMouse = "Textbearbeiten beenden = rechte Maustaste";
const QString PlacingHintAfterKey = "Textbearbeitung beenden = rechte Maustaste";

class TextEntryTest : public PictureWindowTest {
protected:
    void SetUp() override
    {
        PictureWindowTest::SetUp();
        TextFont = raster::PixelFont("DejaVu Sans", 24, true);
        TextFontColor = Qt::red;
    }

    // What the main window does for Text (false) and Schattentext (true).
    TextEntry& StartText(TScanDraw& w, bool shadow = false)
    {
        // Both globals are in place before the message goes out, so its handler finds them set.
        // The returned entry belongs to the window's OpenEdit and must not be used once the edit
        // has ended.
        ShadowTextOn = shadow;
        EditWindow = &w;
        SendPictureMessage(&w, Msg::TextEntry);
        auto* entry = dynamic_cast<TextEntry*>(w.OpenEdit.get());
        EXPECT_NE(entry, nullptr);
        return *entry;
    }

    // Measured in picture pixels with the font set at the time of the call; at a zoom other than 1
    // the result has to go through ToWindow before it is compared with the caret.
    static int Width(const QString& text) { return raster::TextExtent(text, TextFont).width(); }

    // The picture with the lines written at (x, y), as the entry must draw them.
    static QImage WithLines(QImage picture, int x, int y, const QStringList& lines, int lineHeight, int shadow = -1)
    {
        // A negative offset means no shadow. All shadow lines are written before any text, so the
        // shadow of a lower line cannot cover the text above it. With an offset of 2, text at (40,
        // 40) gets its shadow at (38, 38).
        if (shadow >= 0) {
            for (int i = 0; i < lines.size(); ++i)
                raster::TextOut(picture, x - shadow, y + i * lineHeight - shadow, lines[i], TextFont,
                    ShadowColorOf(TextShadowColor));
        }
        for (int i = 0; i < lines.size(); ++i)
            raster::TextOut(picture, x, y + i * lineHeight, lines[i], TextFont, TextFontColor);
        // The picture came in by value, so the caller's saved picture stays as it was and can
        // serve several comparisons.
        return picture;
    }

    static void Enter(TScanDraw& w) { Key(w, Qt::Key_Return, "\r"); }
    static void Backspace(TScanDraw& w) { Key(w, Qt::Key_Backspace, "\b"); }
    static void Esc(TScanDraw& w) { Key(w, Qt::Key_Escape, "\x1b"); }
};

TEST_F(TextEntryTest, StartLocksTheCommandsAndShowsTheHint)
{
    TScanDraw& w = OpenWindow();
    const QString caption = w.windowTitle();
    TextEntry& entry = StartText(w);
    EXPECT_EQ(w.windowTitle(), EntryHint);
    EXPECT_EQ(w.SavedCaption, caption);
    EXPECT_EQ(EditMode, EditModeTyping);
    EXPECT_TRUE(w.TextEntryOpen);
    EXPECT_FALSE(w.CaretPlaced);
    ASSERT_TRUE(WorkCopy.has_value());
    // Redraws during the entry start from the work copy, so it has to hold the picture as it was
    // before any text.
    EXPECT_EQ(*WorkCopy, w.Picture);
    // Both recorders begin with everything enabled, so a false here can only come from the start
    // of the entry.
    EXPECT_FALSE(main.textCommandsEnabled);
    for (auto [command, enabled] : commands.enabled)
        EXPECT_FALSE(enabled) << int(command);
    // The line height comes from a fixed sample with umlauts and a descender, not from the typed
    // text, so all lines are spaced alike.
    EXPECT_EQ(entry.LineHeight(), raster::TextExtent("ÄjÜÖ", TextFont).height());
}

TEST_F(TextEntryTest, ShadowOffsetIsMeasuredFromTheFont)
{
    // 0 up to 10 pixels of text height, 1 to 29, 2 to 50, 3 to 69.
    auto byTable = [](int height) { return height <= 10 ? 0 : height <= 29 ? 1 : height <= 50 ? 2 : 3; };
    // The table is applied to the measured height of the letter, not to the pixel size of the
    // font: a measured height of 30 gives offset 2, whatever size produced it.
    for (int pixels : {8, 9, 16, 24, 27, 40, 43, 50}) {
        TScanDraw& w = OpenWindow();
        // The font has to be set before the entry starts, because the shadow offset and the line
        // height are checked without any further font message.
        TextFont = raster::PixelFont("DejaVu Sans", pixels, true);
        TextEntry& entry = StartText(w);
        const int height = raster::TextExtent("Ä", TextFont).height();
        EXPECT_EQ(ShadowOffset, byTable(height)) << "text height " << height;
        EXPECT_EQ(entry.LineHeight(), raster::TextExtent("ÄjÜÖ", TextFont).height());
        // Ends this edit before the next round starts one in another window.
        w.EndOpenEdit();
    }
}

TEST_F(TextEntryTest, TwoLinesLeaveTheCaretAfterTheLastCharacter)
{
    TScanDraw& w = OpenWindow(200);  // zoom 1.5
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    // Neither coordinate is a multiple of 1.5, so the conversion to picture pixels has to round:
    // the text is expected at (21, 31), where cutting off the fraction would give (20, 30).
    Click(w, Qt::LeftButton, 31, 46);
    ASSERT_TRUE(w.CaretPlaced);
    Type(w, "CQ");
    Enter(w);
    Type(w, "DE");

    EXPECT_EQ(entry.Lines().LineIndex, 1);
    EXPECT_EQ(entry.Lines().Line(0), "CQ");
    EXPECT_EQ(entry.Lines().CurrentLine(), "DE");
    const int lh = entry.LineHeight();
    // The top of the caret is the bottom of the second line less the caret height, each rounded on
    // its own. With a line height of 29 the bottom is 87 below the click but the height is 43.5
    // before rounding, so adding one rounded line height instead could be a pixel off.
    const QPoint caret(31 + ToWindow(Width("DE"), 1.5), 46 + ToWindow(2 * lh, 1.5) - ToWindow(lh, 1.5));
    EXPECT_EQ(w.CaretRect().topLeft(), caret);
    // Only the height follows the zoom; the width is 2 window pixels here as it is at zoom 1.
    EXPECT_EQ(w.CaretRect().size(), QSize(2, ToWindow(lh, 1.5)));
    EXPECT_TRUE(w.CaretVisible());
    // 31 / 1.5 = 20.67 and 46 / 1.5 = 30.67 in picture pixels.
    EXPECT_EQ(w.Picture, WithLines(before, 21, 31, {"CQ", "DE"}, lh));
}

TEST_F(TextEntryTest, AtZoomTwoAClickSetsThePicturePointAndADoubleCaret)
{
    TScanDraw& w = OpenWindow(300);
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 100, 60);
    Type(w, "A");
    // The click at (100, 60) is halved to the picture point (50, 30), while the caret height in
    // the window is doubled.
    EXPECT_EQ(w.Picture, WithLines(before, 50, 30, {"A"}, entry.LineHeight()));
    EXPECT_EQ(w.CaretRect().height(), 2 * entry.LineHeight());
}

TEST_F(TextEntryTest, RealMouseAndKeysReachTheEntry)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    // These events go through Qt to the widget, whereas Click calls the window's handlers
    // directly; this shows that the widget passes them on.
    QTest::mouseClick(w.PaintBox1, Qt::LeftButton, {}, QPoint(15, 25));
    QTest::keyClicks(w.PaintBox1, "cq");
    QTest::keyClick(w.PaintBox1, Qt::Key_Tab);  // no focus move, no character
    EXPECT_EQ(entry.Lines().CurrentLine(), "cq");
    EXPECT_EQ(w.Picture, WithLines(before, 15, 25, {"cq"}, entry.LineHeight()));
    // One full right click only leaves the typing step. Its release must not count as a second
    // command that ends the edit.
    QTest::mouseClick(w.PaintBox1, Qt::RightButton, {}, QPoint(15, 25));
    EXPECT_TRUE(entry.Placing());
    QTest::keyClick(w.PaintBox1, Qt::Key_Escape);
    // The entry reference is no longer valid from here on, so only the window and the globals are
    // checked.
    EXPECT_EQ(w.OpenEdit, nullptr);
    EXPECT_EQ(EditWindow, nullptr);
}

TEST_F(TextEntryTest, CharactersComposedByTheInputMethodAreTyped)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    QTest::mouseClick(w.PaintBox1, Qt::LeftButton, {}, QPoint(15, 25));
    // Only a widget that takes input-method text gets dead keys composed.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(w.PaintBox1, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());

    QTest::keyClicks(w.PaintBox1, "a");
    for (const char* composed : {"é", "ô"}) {
        QInputMethodEvent pending(QString::fromUtf8("´"), {});  // the dead key alone types nothing
        QCoreApplication::sendEvent(w.PaintBox1, &pending);
        // The composed character arrives as a commit string without a key press, so the key
        // handler alone would miss it.
        QInputMethodEvent done;
        done.setCommitString(QString::fromUtf8(composed));
        QCoreApplication::sendEvent(w.PaintBox1, &done);
    }
    // An ordinary key after the composed ones shows that both ways of input add to the same line
    // in order.
    QTest::keyClicks(w.PaintBox1, "z");
    EXPECT_EQ(entry.Lines().CurrentLine(), QString::fromUtf8("aéôz"));
    EXPECT_EQ(w.Picture, WithLines(before, 15, 25, {QString::fromUtf8("aéôz")}, entry.LineHeight()));
}

TEST_F(TextEntryTest, TheCaretFollowsTheDragOneMoveBehind)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Press(w, Qt::LeftButton, 10, 10);
    EXPECT_EQ(w.CaretRect().topLeft(), QPoint(10, 10));
    Move(w, 20, 25, Qt::LeftButton);
    // A move shows the caret at the point of the event before it: the move to (20, 25) still shows
    // the press at (10, 10), and the move to (30, 40) shows (20, 25).
    EXPECT_EQ(w.CaretRect().topLeft(), QPoint(10, 10));
    Move(w, 30, 40, Qt::LeftButton);
    EXPECT_EQ(w.CaretRect().topLeft(), QPoint(20, 25));
    // The release point differs from the last move so that the two can be told apart: the caret
    // jumps to (33, 44), but the origin of the text stays at (30, 40).
    Release(w, Qt::LeftButton, 33, 44);
    EXPECT_EQ(w.CaretRect().topLeft(), QPoint(33, 44));
    // The text begins where the last move was.
    Type(w, "x");
    EXPECT_EQ(w.Picture, WithLines(before, 30, 40, {"x"}, entry.LineHeight()));
}

TEST_F(TextEntryTest, BackspaceAtALineStartGoesBackWithoutDeleting)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "CQ");
    Enter(w);
    Backspace(w);
    EXPECT_EQ(entry.Lines().LineIndex, 0);
    EXPECT_EQ(entry.Lines().CurrentLine(), "CQ");
    // The caret returns to the end of the first line, not to its start, since Backspace only took
    // back the line break.
    EXPECT_EQ(w.CaretRect().topLeft(), QPoint(10 + Width("CQ"), 10));
    EXPECT_EQ(w.Picture, WithLines(before, 10, 10, {"CQ"}, entry.LineHeight()));
    EXPECT_TRUE(w.CaretVisible());
}

TEST_F(TextEntryTest, BackspaceOnAnEmptyFirstLineDoesNotRedraw)
{
    TScanDraw& w = OpenWindow();
    StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    // A mark that any redraw from the work copy would remove.
    w.Picture.setPixel(200, 200, qRgb(1, 2, 3));
    // Line index and length are both 0, so there is nothing to take back and the picture must be
    // left alone.
    Backspace(w);
    EXPECT_EQ(w.Picture.pixel(200, 200), qRgb(1, 2, 3));
    EXPECT_TRUE(w.CaretVisible());
}

TEST_F(TextEntryTest, TheEightyFirstCharacterIsNotStored)
{
    TScanDraw& w = OpenWindow();
    TextFont = raster::PixelFont("DejaVu Sans", 8, false);
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 0, 0);
    Type(w, QString(80, 'i'));
    Type(w, "W");
    EXPECT_EQ(entry.Lines().CurrentLine(), QString(80, 'i'));
    // Leaves 79 characters only if the dropped one was not counted; a length that had gone on to
    // 81 would still show 80 here.
    Backspace(w);
    EXPECT_EQ(entry.Lines().CurrentLine(), QString(79, 'i'));
}

TEST_F(TextEntryTest, EnterOnTheLastLineChangesNothing)
{
    TScanDraw& w = OpenWindow();
    TextFont = raster::PixelFont("DejaVu Sans", 6, false);
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 0, 0);
    for (int i = 0; i < 30; ++i)
        Enter(w);
    Type(w, "73");
    const QPoint caret = w.CaretRect().topLeft();
    // The mark is set after the typing, because typing redraws the picture from the work copy and
    // would wipe it out.
    w.Picture.setPixel(300, 5, qRgb(1, 2, 3));
    Enter(w);
    EXPECT_EQ(entry.Lines().LineIndex, 30);
    EXPECT_EQ(entry.Lines().CurrentLine(), "73");
    EXPECT_EQ(w.CaretRect().topLeft(), caret);
    EXPECT_EQ(w.Picture.pixel(300, 5), qRgb(1, 2, 3));
    EXPECT_TRUE(w.CaretVisible());
}

TEST_F(TextEntryTest, ControlCodesAreNotTyped)
{
    TScanDraw& w = OpenWindow();
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    // Tab and Delete do carry a character, so they have to be refused by its code; F1 carries none
    // at all. The umlaut afterwards shows that the filter does not stop at ASCII.
    Key(w, Qt::Key_Tab, "\t");
    Key(w, Qt::Key_Delete, "\x7f");
    Key(w, Qt::Key_F1);  // a key without a character
    Type(w, "ä");
    EXPECT_EQ(entry.Lines().CurrentLine(), "ä");
}

TEST_F(TextEntryTest, ShadowLiesUpAndLeftAndIsDrawnFirst)
{
    TScanDraw& w = OpenWindow();
    TextFont = raster::PixelFont("DejaVu Sans", 32, true);
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w, true);
    // The expected picture below is drawn with a fixed offset of 2, so the test stops here if the
    // font gives another one.
    ASSERT_EQ(ShadowOffset, 2);
    Click(w, Qt::LeftButton, 40, 40);
    Type(w, "W");
    EXPECT_EQ(w.Picture, WithLines(before, 40, 40, {"W"}, entry.LineHeight(), 2));
    // The shadow shows beside the text, and the text stays whole on top of it.
    const QImage textOnly = WithLines(before, 40, 40, {"W"}, entry.LineHeight());
    // Only pixels in the full text colour are compared one by one. The shadow is merely counted
    // against a low limit, as its exact number of pixels depends on the font.
    int shadowPixels = 0;
    for (int y = 0; y < w.Picture.height(); ++y)
        for (int x = 0; x < w.Picture.width(); ++x) {
            if (textOnly.pixel(x, y) == TextFontColor.rgb()) {
                EXPECT_EQ(w.Picture.pixel(x, y), TextFontColor.rgb()) << x << "," << y;
            }
            if (w.Picture.pixel(x, y) == ShadowColorOf(TextShadowColor).rgb())
                ++shadowPixels;
        }
    EXPECT_GT(shadowPixels, 20);
}

TEST_F(TextEntryTest, TheBlockFrameNeverShrinks)
{
    TScanDraw& w = OpenWindow();
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 20, 30);
    Type(w, "WWWWWWW");
    const int wide = Width("WWWWWWW");
    // Six of the seven letters go, but the block keeps the greatest width it has had.
    for (int i = 0; i < 6; ++i)
        Backspace(w);
    // Without a real difference in width the check of the frame would prove nothing.
    ASSERT_LT(Width("W"), wide);
    // The place of this click does not matter: the frame stays at the text origin (20, 30).
    Click(w, Qt::RightButton, 50, 50);
    EXPECT_EQ(entry.BlockWidth(), wide);
    EXPECT_EQ(OverlayBox(w), QRect(20, 30, wide, entry.LineHeight()));
    EXPECT_EQ(w.windowTitle(), PlacingHintAfterMouse);
}

TEST_F(TextEntryTest, RightClickBeforeTypingLeavesAnEmptyBlock)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    // As long as no caret is placed, the right button sets it just as the left one does; only the
    // next right click leaves the typing step.
    Click(w, Qt::RightButton, 20, 30);  // places the caret
    ASSERT_TRUE(w.CaretPlaced);
    EXPECT_FALSE(entry.Placing());
    Click(w, Qt::RightButton, 60, 60);  // ends the entry step
    EXPECT_TRUE(entry.Placing());
    // No text gives a width of 0, but the height is still that of one line.
    EXPECT_EQ(entry.BlockFrame(), QRect(20, 30, 0, entry.LineHeight()));
    EXPECT_EQ(w.Picture, before);
    EXPECT_FALSE(w.CaretExists());
    EXPECT_EQ(EditMode, EditModeNone);
}

TEST_F(TextEntryTest, EscBeforeTheCaretDoesNothing)
{
    TScanDraw& w = OpenWindow();
    TextEntry& entry = StartText(w);
    // Esc needs a placed caret to end the typing step, so the entry stays open with its first
    // hint.
    Esc(w);
    EXPECT_FALSE(entry.Placing());
    EXPECT_EQ(w.OpenEdit.get(), &entry);
    EXPECT_EQ(w.windowTitle(), EntryHint);
    EXPECT_EQ(EditMode, EditModeTyping);
}

TEST_F(TextEntryTest, EscEndsTheEntryStepWithItsOwnHint)
{
    TScanDraw& w = OpenWindow();
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 20, 30);
    Type(w, "73");
    Esc(w);
    EXPECT_TRUE(entry.Placing());
    EXPECT_EQ(w.windowTitle(), PlacingHintAfterKey);
    EXPECT_EQ(OverlayBox(w), QRect(20, 30, Width("73"), entry.LineHeight()));
    // Typing no longer changes the text.
    Type(w, "x");
    EXPECT_EQ(entry.Lines().CurrentLine(), "73");
}

TEST_F(TextEntryTest, DraggingTheBlockMovesTheText)
{
    TScanDraw& w = OpenWindow(200);
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 30, 30);
    Type(w, "Hi");
    Click(w, Qt::RightButton, 0, 0);
    // The press lies 3 window pixels inside the block at (30, 30), and that distance is kept
    // during the drag: the pointer at (93, 63) puts the block at (90, 60), which is (60, 40) in
    // the picture at zoom 1.5.
    Press(w, Qt::LeftButton, 33, 33);
    EXPECT_EQ(w.Picture, before);  // taken out while it is dragged
    // Two moves, so that the first frame has to vanish again. One left behind at (60, 45) would
    // widen the overlay box checked below.
    Move(w, 63, 48, Qt::LeftButton);
    Move(w, 93, 63, Qt::LeftButton);
    EXPECT_EQ(OverlayBox(w), QRect(QPoint(90, 60), entry.BlockFrame().size()));
    Release(w, Qt::LeftButton, 93, 63);
    EXPECT_EQ(w.Picture, WithLines(before, 60, 40, {"Hi"}, entry.LineHeight()));
    EXPECT_EQ(OverlayBox(w), QRect(QPoint(90, 60), entry.BlockFrame().size()));
}

TEST_F(TextEntryTest, ABlockDraggedOffThePictureKeepsOnlyWhatIsInside)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "CQ CQ");
    Click(w, Qt::RightButton, 0, 0);
    Press(w, Qt::LeftButton, 12, 12);
    Move(w, -20, -8, Qt::LeftButton);
    Release(w, Qt::LeftButton, -20, -8);
    // The press was 2 pixels inside the block on both axes, so a release at (-20, -8) puts its
    // origin at (-22, -10). The origin is not pulled back to the edge.
    const QImage expected = WithLines(before, -22, -10, {"CQ CQ"}, entry.LineHeight());
    EXPECT_EQ(w.Picture, expected);
    // Makes sure some of the text is still inside; otherwise a picture without any text would pass
    // too.
    EXPECT_NE(w.Picture, before);
}

TEST_F(TextEntryTest, APressOutsideTheBlockShowsTheFrameAgainOnRelease)
{
    TScanDraw& w = OpenWindow();
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "Hi");
    Click(w, Qt::RightButton, 0, 0);
    const QImage picture = w.Picture;
    Press(w, Qt::LeftButton, 200, 200);
    // The press hides the frame even though it missed the block, and the release has to bring it
    // back without moving anything.
    EXPECT_TRUE(OverlayBox(w).isEmpty());
    Release(w, Qt::LeftButton, 200, 200);
    EXPECT_EQ(OverlayBox(w), entry.BlockFrame());
    EXPECT_EQ(w.Picture, picture);
}

TEST_F(TextEntryTest, AMiddleClickWhilePlacingRedrawsInPlace)
{
    TScanDraw& w = OpenWindow();
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "Hi");
    Click(w, Qt::RightButton, 0, 0);
    const QImage picture = w.Picture;
    Press(w, Qt::MiddleButton, 12, 12);
    EXPECT_EQ(OverlayBox(w), entry.BlockFrame());  // the press does nothing
    // The release redraws text and frame at the old place, as no drag was begun.
    Release(w, Qt::MiddleButton, 12, 12);
    EXPECT_EQ(w.Picture, picture);
    EXPECT_EQ(OverlayBox(w), entry.BlockFrame());
    EXPECT_EQ(entry.BlockFrame().topLeft(), QPoint(10, 10));
}

TEST_F(TextEntryTest, HoverShowsWhetherThePointerIsOverTheBlock)
{
    TScanDraw& w = OpenWindow();
    StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "Hi");
    Click(w, Qt::RightButton, 0, 0);
    // No button is held, so this is hovering and not a drag.
    Move(w, 12, 12);
    EXPECT_EQ(w.PaintBox1->cursor().shape(), Qt::SizeAllCursor);
    Move(w, 200, 200);
    EXPECT_NE(w.PaintBox1->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(TextEntryTest, RightPressDuringADragEndsWithTheTextTakenOut)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    const QString caption = w.windowTitle();
    StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "Hi");
    Click(w, Qt::RightButton, 0, 0);
    Press(w, Qt::LeftButton, 12, 12);
    Move(w, 40, 40, Qt::LeftButton);
    // The press alone ends the edit. The dragged text has already been taken out of the picture
    // and is not put back.
    Press(w, Qt::RightButton, 40, 40);
    EXPECT_EQ(w.Picture, before);
    EXPECT_EQ(EditWindow, nullptr);
    EXPECT_FALSE(w.TextEntryOpen);
    EXPECT_EQ(w.windowTitle(), caption);
    // Objects waiting for deferred deletion go now, so the late release meets a window whose edit
    // is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Release(w, Qt::LeftButton, 40, 40);  // after the end: ignored
    EXPECT_EQ(w.Picture, before);
}

TEST_F(TextEntryTest, EscAndRightButtonEndTheEditAlike)
{
    // What can be seen after an edit has ended, gathered so that the two ways of ending it can be
    // compared field by field.
    struct Outcome {
        QImage picture;
        std::map<EditCommandControls::Command, bool> commands;
        bool textCommands;
        QString caption;
        bool open;
    };
    auto run = [&](bool byKey) {
        TScanDraw& w = OpenWindow();
        StartText(w, true);
        Click(w, Qt::LeftButton, 10, 10);
        Type(w, "DL1ABC");
        if (byKey) {
            // The first Esc leaves the typing step, the second ends the edit; the right click and
            // right press below do the same two steps.
            Esc(w);
            Esc(w);
        } else {
            Click(w, Qt::RightButton, 0, 0);
            Press(w, Qt::RightButton, 0, 0);
        }
        // Taken before the window closes, since closing may change the commands. The last field is
        // true if any trace of the edit is left.
        Outcome outcome{w.Picture, commands.enabled, main.textCommandsEnabled, w.windowTitle(),
            w.TextEntryOpen || EditWindow != nullptr || WorkCopy.has_value()};
        // The window has to be gone before the second run, because the state of the commands also
        // depends on how many windows are open.
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared so that a value of true in the second run cannot be left over from the first.
        for (auto& [c, on] : commands.enabled)
            on = false;
        main.textCommandsEnabled = false;
        return outcome;
    };
    const Outcome byMouse = run(false);
    const Outcome byKey = run(true);
    EXPECT_EQ(byMouse.picture, byKey.picture);
    EXPECT_EQ(byMouse.commands, byKey.commands);
    EXPECT_EQ(byMouse.textCommands, byKey.textCommands);
    EXPECT_EQ(byMouse.caption, byKey.caption);
    EXPECT_FALSE(byMouse.open);
    EXPECT_FALSE(byKey.open);
    // The clipboard holds no picture and only one window is open.
    using C = EditCommandControls::Command;
    const std::map<C, bool> expected{{C::CloseAll, false}, {C::Save, true}, {C::Copy, true}, {C::Paste, false},
        {C::Inset, false}, {C::InsetLoad, true}, {C::Edit, true}};
    // Checking one outcome is enough, as the two were found equal above.
    EXPECT_EQ(byMouse.commands, expected);
    EXPECT_TRUE(byMouse.textCommands);
}

TEST_F(TextEntryTest, ANewFontRedrawsTheEntry)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "Hi");
    TextFont = raster::PixelFont("DejaVu Sans", 40, false);
    // Setting the global font is not enough: the message makes the entry measure the line height
    // again and redraw text and caret.
    SendPictureMessage(&w, Msg::TextFont);
    EXPECT_EQ(entry.LineHeight(), raster::TextExtent("ÄjÜÖ", TextFont).height());
    EXPECT_EQ(w.CaretRect(), QRect(10 + Width("Hi"), 10, 2, entry.LineHeight()));
    EXPECT_TRUE(w.CaretVisible());
    EXPECT_EQ(w.Picture, WithLines(before, 10, 10, {"Hi"}, entry.LineHeight()));
}

TEST_F(TextEntryTest, ANewFontWhilePlacingShowsAtTheNextDrop)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    TextEntry& entry = StartText(w);
    Click(w, Qt::LeftButton, 10, 10);
    Type(w, "Hi");
    Click(w, Qt::RightButton, 0, 0);
    const QImage placed = w.Picture;
    TextFont = raster::PixelFont("DejaVu Sans", 12, false);
    SendPictureMessage(&w, Msg::TextFont);
    // In the placing step the message leaves the picture alone and must not bring the caret back.
    EXPECT_EQ(w.Picture, placed);
    EXPECT_FALSE(w.CaretExists());
    // A click inside the block is a drag of zero length: the press takes the text out and the
    // release writes it at (10, 10) again, now in the new font.
    Click(w, Qt::LeftButton, 12, 12);
    EXPECT_EQ(w.Picture, WithLines(before, 10, 10, {"Hi"}, entry.LineHeight()));
}

}  // namespace
