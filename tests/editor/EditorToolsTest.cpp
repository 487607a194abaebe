/*
 * Tests the drawing tools pixel by pixel, along with the colour controls, the cursors and the keys
 * that move the pointer. Mouse input goes straight to the editor's handlers; results are read from
 * Bitmap() for the picture and from Screen() for the display, because the band of a figure being
 * dragged exists on the screen alone. The expected colours rest on the state after opening: a
 * white pen, a red brush and a black picture. Loops end a case with BitBtn2Click so that the next
 * Open starts afresh. Where spraying is tested, a scripted source replaces the random numbers and
 * makes the dots predictable.
 */
#include "EditorFixture.h"
#include "TestPictures.h"

#include "core/ColorSwatch.h"
#include "editor/ColorGrid.h"
#include "editor/DrawingArea.h"
#include "editor/PenWidthDialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <set>
#include <utility>

namespace {

using Points = std::set<std::pair<int, int>>;

// The pixels where two pictures differ.
Points Changed(const QImage& before, const QImage& after)
{
    // Both pictures must have the same size, since the loops follow `before` and read the same
    // places in `after`.
    Points points;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                points.insert({x, y});
    return points;
}

// A picture where every pixel has its own colour, so inversions show.
QImage Pattern()
{
    // Neighbouring pixels differ in colour, so a pixel put back from the wrong place next to it
    // would be noticed.
    QImage picture = NewPicture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x % 200, y % 200, (x + y) % 100));
    return picture;
}

class Tools : public EditorTest {};

TEST_F(Tools, PressAndReleaseAtOnePointWidthOneSetsThatPixel)
{
    // A click without any movement has no segment to draw, yet both tools must leave a mark at the
    // point.
    for (EditorToolKind kind : {EditorToolKind::Freehand, EditorToolKind::Line}) {
        Open(NewPicture());
        Choose(kind);
        Click(Qt::LeftButton, QPoint(50, 60));
        EXPECT_EQ(Changed(NewPicture(), Bitmap()), (Points{{50, 60}})) << static_cast<int>(kind);
        EXPECT_EQ(Bitmap().pixelColor(50, 60), White);
        EXPECT_EQ(Screen(), Bitmap()) << "the release repaints";
        editor->BitBtn2Click();
    }
}

TEST_F(Tools, PressAndReleaseAtOnePointWideLeavesDiscInItsBox)
{
    for (int width : {2, 5, 6}) {
        for (EditorToolKind kind : {EditorToolKind::Freehand, EditorToolKind::Line}) {
            Open(NewPicture());
            EditorPen.setWidth(width);
            Choose(kind);
            Click(Qt::LeftButton, QPoint(50, 60));
            // Integer half: width 5 gives r = 2, so the disc covers columns 48 to 51, because the
            // right edge 52 is excluded. That is one column less than the pen width; even widths
            // such as 6 keep their full size.
            const int r = width / 2;
            QImage disc = NewPicture();
            raster::Canvas canvas(disc);
            // Outline and filling are both white, so the expected disc is solid.
            canvas.pen = raster::Pen{White, 1};
            canvas.brush = raster::Brush{false, White};
            canvas.Ellipse(50 - r, 60 - r, 50 + r, 60 + r);
            EXPECT_EQ(Bitmap(), disc) << width;
            // Checks the limits of the disc without relying on raster::Canvas, which drew the
            // expected picture above.
            for (const auto& [x, y] : Changed(NewPicture(), Bitmap())) {
                EXPECT_GE(x, 50 - r);
                EXPECT_LT(x, 50 + r);
                EXPECT_GE(y, 60 - r);
                EXPECT_LT(y, 60 + r);
            }
            EXPECT_EQ(Bitmap().pixelColor(50, 60), White);
            editor->BitBtn2Click();
        }
    }
}

TEST_F(Tools, EraserTrackIsEightWideWithSquareEnds)
{
    struct Case {
        int penWidth;
        int top, bottom;  // rows of the track at x = 40
    };
    // Widths below 8 erase 8 wide; 9 keeps its width, while 9 div 2 = 4 keeps the squares 8 × 8.
    for (const Case c : {Case{1, 46, 53}, Case{7, 46, 53}, Case{9, 46, 54}}) {
        Open(NewPicture());
        EditorPen.setWidth(c.penWidth);
        Choose(EditorToolKind::Eraser);
        // Column 40 lies midway and clear of the squares at both ends, so it shows the height of
        // the track alone.
        Stroke(Qt::LeftButton, QPoint(20, 50), QPoint(60, 50));
        // Red is the background colour: erasing lays it over the black picture even with the left
        // button.
        for (int y = c.top; y <= c.bottom; ++y)
            EXPECT_EQ(Bitmap().pixelColor(40, y), Red) << c.penWidth << " row " << y;
        EXPECT_EQ(Bitmap().pixelColor(40, c.top - 1), Black) << c.penWidth;
        EXPECT_EQ(Bitmap().pixelColor(40, c.bottom + 1), Black) << c.penWidth;
        // The square at the end point covers 56..63 × 46..53.
        EXPECT_EQ(Bitmap().pixelColor(63, 46), Red) << c.penWidth;
        EXPECT_EQ(Bitmap().pixelColor(63, 53), Red) << c.penWidth;
        EXPECT_EQ(Bitmap().pixelColor(64, 46), Black) << c.penWidth;
        EXPECT_EQ(EditorPen.width(), c.penWidth) << "the eraser leaves the pen width alone";
        editor->BitBtn2Click();
    }
}

TEST_F(Tools, FiguresByButton)
{
    struct Case {
        EditorToolKind kind;
        Qt::MouseButton button;
        QColor inside;  // the middle of the box afterwards
    };
    // The left button draws the outline alone and the black picture shows through. The right
    // button also fills the inside with the background colour.
    const Case cases[] = {
        {EditorToolKind::Rectangle, Qt::LeftButton, Black},
        {EditorToolKind::Rectangle, Qt::RightButton, Red},
        {EditorToolKind::Ellipse, Qt::LeftButton, Black},
        {EditorToolKind::Ellipse, Qt::RightButton, Red},
        {EditorToolKind::RoundRect, Qt::LeftButton, Black},
        {EditorToolKind::RoundRect, Qt::RightButton, Red},
    };
    for (const Case& c : cases) {
        Open(NewPicture());
        Choose(c.kind);
        Press(c.button, QPoint(10, 10));
        MoveTo(QPoint(40, 30));
        EXPECT_EQ(Bitmap(), NewPicture()) << "the band stays on screen";
        // The release point decides the figure, not the last move. The band ended at (40, 30), but
        // the box now reaches to (50, 40), which puts its last row at 39.
        Release(c.button, QPoint(50, 40));
        EXPECT_EQ(Bitmap().pixelColor(30, 25), c.inside) << static_cast<int>(c.kind);
        EXPECT_EQ(Bitmap().pixelColor(30, 10), White) << "outline in the foreground colour";
        EXPECT_EQ(Bitmap().pixelColor(30, 39), White) << "bottom edge is y 39";
        EXPECT_EQ(Bitmap().pixelColor(30, 40), Black) << "the larger corner is excluded";
        editor->BitBtn2Click();
    }
    Open(NewPicture());
    Choose(EditorToolKind::Rectangle);
    // Dragged from the lower right to the upper left, the box is still columns 10 to 49 and rows
    // 10 to 39. The excluded corner is the larger one, not the one where the drag ended.
    Stroke(Qt::LeftButton, QPoint(50, 40), QPoint(10, 10));
    EXPECT_EQ(Bitmap().pixelColor(10, 10), White) << "corners in any order";
    EXPECT_EQ(Bitmap().pixelColor(49, 39), White);
    EXPECT_EQ(Bitmap().pixelColor(50, 40), Black);
}

TEST_F(Tools, RightButtonColours)
{
    struct Case {
        EditorToolKind kind;
        QColor drawn;
    };
    // Freehand draws in the background colour; spray and fill stay in the foreground colour.
    for (const Case& c :
        {Case{EditorToolKind::Freehand, Red}, Case{EditorToolKind::Spray, White}, Case{EditorToolKind::Fill, White}}) {
        Open(NewPicture());
        Choose(c.kind);
        // With an answer of 0 every time, all spray dots fall on 100 + 0 − 5 = 95 in both
        // directions, which is the pixel examined below. The other two tools are examined at the
        // click itself.
        editor->SetRandomSource([](int) { return 0; });
        Click(Qt::RightButton, QPoint(100, 100));
        const QPoint at = c.kind == EditorToolKind::Spray ? QPoint(95, 95) : QPoint(100, 100);
        EXPECT_EQ(Bitmap().pixelColor(at), c.drawn) << static_cast<int>(c.kind);
        editor->BitBtn2Click();
    }
}

TEST_F(Tools, FillStartsWhereTheButtonWentDown)
{
    QImage picture = Filled(341, 256, Qt::blue);
    for (int y = 0; y < 256; ++y)
        for (int x = 200; x < 341; ++x)
            picture.setPixelColor(x, y, Qt::green);
    picture.setPixelColor(50, 50, Qt::green);  // an island the fill must go round
    Open(picture);
    Choose(EditorToolKind::Fill);
    Press(Qt::LeftButton, QPoint(10, 10));
    // The press was on blue and this point is on green, so the filled area reveals which of the
    // two the tool starts from.
    MoveTo(QPoint(300, 10));
    EXPECT_EQ(Bitmap(), picture) << "nothing happens before the release";
    Release(Qt::LeftButton, QPoint(300, 10));
    // The blue part has 200 · 256 = 51200 pixels, less the one green island.
    EXPECT_EQ(CountColor(Bitmap(), White), 200 * 256 - 1);
    EXPECT_EQ(Bitmap().pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(Bitmap().pixelColor(300, 10), QColor(Qt::green));
}

TEST_F(Tools, SprayBurstsFillTheirSquare)
{
    struct Case {
        int width;
        int value;   // what the generator answers every time
        QPoint dot;  // where the burst at (100, 100) then puts its dots
    };
    // A dot lands at 100 + value − r, where r = 5 · width and the generator answers from 0 to 2r −
    // 1. For width 25 and value 249 that is 100 + 249 − 125 = 224.
    const Case cases[] = {
        {1, 0, {95, 95}},     // r = 5: the square's top left
        {1, 9, {104, 104}},   // n − 1: its bottom right
        {25, 0, {-25, -25}},  // r = 125: outside, dropped
        {25, 249, {224, 224}},
    };
    for (const Case& c : cases) {
        Open(NewPicture());
        EditorPen.setWidth(c.width);
        Choose(EditorToolKind::Spray);
        std::vector<int> asked;
        // The editor keeps this function after the loop body ends, but `asked` and `c` are
        // captured by reference. No spraying may follow until the next case has set a new source.
        editor->SetRandomSource([&](int n) {
            asked.push_back(n);
            return c.value;
        });
        Press(Qt::LeftButton, QPoint(100, 100));
        EXPECT_TRUE(asked.empty()) << "no burst at the press";
        Release(Qt::LeftButton, QPoint(100, 100));
        const int dots = 10 * c.width;
        // A burst has 10 dots per unit of pen width, and each dot asks twice, for x and for y,
        // with the side of the square as limit. Width 1 makes 20 requests with 10, width 25 makes
        // 500 with 250.
        EXPECT_EQ(asked, std::vector<int>(static_cast<std::size_t>(2 * dots), 2 * 5 * c.width));
        // Since the answers are all equal, the dots of a burst share one pixel, or leave no trace
        // when that pixel is outside the picture.
        const Points expected = QRect(0, 0, 341, 256).contains(c.dot) ? Points{{c.dot.x(), c.dot.y()}} : Points{};
        EXPECT_EQ(Changed(NewPicture(), Bitmap()), expected) << c.width << " " << c.value;
        editor->BitBtn2Click();
    }
}

TEST_F(Tools, SprayAtTheCornerDropsWhatFallsOutside)
{
    Open(NewPicture());
    Choose(EditorToolKind::Spray);
    int next = 0;
    editor->SetRandomSource([&](int n) { return next++ % n; });  // x and y walk 0 … 9 together
    Press(Qt::LeftButton, QPoint(0, 0));
    MoveTo(QPoint(0, 0));                   // one burst per move ...
    Release(Qt::LeftButton, QPoint(0, 0));  // ... and one at release
    // Two bursts of 10 dots with two numbers each. The second burst begins at 20, and 20 % 10 = 0,
    // so it repeats the dots of the first. The pairs (6, 7) and (8, 9) give the two visible ones:
    // (6 − 5, 7 − 5) = (1, 2) and (8 − 5, 9 − 5) = (3, 4).
    EXPECT_EQ(next, 40);
    // Dots at (v − 5, v + 1 − 5) for v = 0, 2, 4, 6, 8; those below 0 dropped.
    EXPECT_EQ(Changed(NewPicture(), Bitmap()), (Points{{1, 2}, {3, 4}}));
}

TEST_F(Tools, FreehandDrawsEachSegmentOnScreenAhead)
{
    Open(NewPicture());
    // No tool is chosen here, because a newly opened editor starts with Freehand.
    Press(Qt::LeftButton, QPoint(10, 10));
    MoveTo(QPoint(20, 10));
    EXPECT_EQ(Screen().pixelColor(15, 10), White) << "the new segment is on screen";
    EXPECT_EQ(Bitmap().pixelColor(15, 10), White) << "and in the picture";
    MoveTo(QPoint(20, 30));
    // The release comes at the point of the last move, so there is no further segment to draw
    // before the repaint.
    Release(Qt::LeftButton, QPoint(20, 30));
    EXPECT_EQ(Bitmap().pixelColor(20, 20), White);
    EXPECT_EQ(Bitmap().pixelColor(20, 30), White) << "the last point is capped";
    EXPECT_EQ(Screen(), Bitmap());
}

TEST_F(Tools, BandIsInvertedAndDrawingItAgainRestoresTheScreen)
{
    const QImage picture = Pattern();
    Open(picture);
    Choose(EditorToolKind::Rectangle);
    Press(Qt::LeftButton, QPoint(10, 10));
    // Taken after the press, so that the comparison contains nothing but what the moves draw.
    const QImage before = Screen();
    MoveTo(QPoint(50, 40));
    // Must first remove the band to (50, 40) by inverting it a second time; any pixel left of it
    // would show up in the comparison below.
    MoveTo(QPoint(80, 70));
    // Only the outline of the band to (80, 70) is left: 70 × 60 box, inverted.
    const Points changed = Changed(before, Screen());
    // The box covers columns 10 to 79 and rows 10 to 69. Its four corners belong to two edges each
    // and are counted once: 140 + 120 − 4 = 256.
    EXPECT_EQ(changed.size(), 2u * 70 + 2u * 60 - 4);
    for (const auto& [x, y] : changed) {
        EXPECT_TRUE(x == 10 || x == 79 || y == 10 || y == 69) << x << "," << y;
        // The mask drops the alpha byte, so only the colour has to be the exact complement.
        EXPECT_EQ(Screen().pixel(x, y) & 0xFFFFFF, ~before.pixel(x, y) & 0xFFFFFF);
    }
    MoveTo(QPoint(80, 70));
    EXPECT_EQ(Changed(before, Screen()), changed) << "erased and drawn again at the same place";
    EXPECT_EQ(Bitmap(), picture);
}

TEST_F(Tools, PipetteTakesTheScreenColour)
{
    QImage picture = NewPicture();
    picture.setPixelColor(7, 7, QColor(1, 2, 3));
    picture.setPixelColor(8, 8, QColor(4, 5, 6));
    Open(picture);
    Choose(EditorToolKind::Pipette);
    // The middle button picks the background colour and the left one the foreground. Each pick has
    // to reach both the swatch and the global brush or pen, and leaves the picture unchanged.
    Click(Qt::MiddleButton, QPoint(7, 7));
    EXPECT_EQ(editor->Hintergrund->Color(), QColor(1, 2, 3));
    EXPECT_EQ(EditorBrush.color(), QColor(1, 2, 3));
    EXPECT_EQ(editor->vordergrund->Color(), White);
    Click(Qt::LeftButton, QPoint(8, 8));
    EXPECT_EQ(editor->vordergrund->Color(), QColor(4, 5, 6));
    EXPECT_EQ(EditorPen.color(), QColor(4, 5, 6));
    EXPECT_EQ(Bitmap(), picture);
}

TEST_F(Tools, ColourGridSetsBothColours)
{
    Open(NewPicture());
    // VG stands on the foreground cell, HG on the background cell, and VH on a cell that is both
    // at once.
    EXPECT_EQ(editor->ColorGrid1->MarkOf(15), "VG");
    EXPECT_EQ(editor->ColorGrid1->MarkOf(9), "HG");
    EXPECT_EQ(editor->vordergrund->Color(), White);
    EXPECT_EQ(editor->Hintergrund->Color(), Red);
    EXPECT_EQ(EditorBrush.style(), Qt::SolidPattern);
    // The right button sets the background and the left one the foreground. The position is the
    // centre of the cell in the grid's own coordinates.
    QTest::mouseClick(editor->ColorGrid1, Qt::RightButton, {}, editor->ColorGrid1->CellRect(15).center());
    EXPECT_EQ(editor->ColorGrid1->MarkOf(15), "VH");
    EXPECT_EQ(EditorBrush.color(), White);
    QTest::mouseClick(editor->ColorGrid1, Qt::LeftButton, {}, editor->ColorGrid1->CellRect(4).center());
    EXPECT_EQ(EditorPen.color(), QColor(0, 0, 128));
    EXPECT_EQ(editor->ColorGrid1->MarkOf(4), "VG");
    // Cell 15 was both colours before. Once the foreground has moved to cell 4, it falls back from
    // VH to HG.
    EXPECT_EQ(editor->ColorGrid1->MarkOf(15), "HG");
}

TEST_F(Tools, ColourDialogStartsGreenThenFromItsLastChoice)
{
    Open(NewPicture());
    // Used up in order: the first dialog returns a colour, the second is cancelled.
    dialogs.colorAnswers = {QColor(10, 20, 30), std::nullopt};
    editor->hintergrundMouseUp();
    EXPECT_EQ(editor->Hintergrund->Color(), QColor(10, 20, 30));
    // A colour from the dialog need not be one of the grid's, so from here on the swatch and the
    // marked cell show different backgrounds.
    EXPECT_EQ(editor->ColorGrid1->BackgroundIndex(), 9) << "the grid does not change";
    editor->vordergrundMouseUp();
    EXPECT_EQ(editor->vordergrund->Color(), White) << "cancelled";
}

TEST_F(Tools, ArrowKeysNudgeThePointer)
{
    Open(NewPicture());
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QPoint step;
    };
    // A plain arrow key moves the pointer by 1 pixel and Shift makes it 8, but Control together
    // with Shift brings it back to 1. The keypad modifier makes no difference.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {8, 0}},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {1, 0}},
        {Qt::Key_Left, Qt::ShiftModifier, {-8, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0, -1}},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier, {0, 8}},
    };
    for (const Case& c : cases) {
        // Put back for each case, so that every step is measured from the same place.
        QCursor::setPos(200, 200);
        EXPECT_TRUE(editor->FormKeyDown(c.key, c.modifiers));
        EXPECT_EQ(QCursor::pos(), QPoint(200, 200) + c.step) << c.key << " " << c.modifiers;
    }
    // False reports a key that was not handled, in contrast to the arrow keys above.
    EXPECT_FALSE(editor->FormKeyDown(Qt::Key_A, Qt::NoModifier));

    // The dialog sees the keys before its controls ...
    QCursor::setPos(200, 200);
    QTest::keyClick(editor->BitBtn1, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(QCursor::pos(), QPoint(208, 200));
    // ... but not those of the dialogs it opens.
    CreateForm5(editor.get());
    Form5->show();
    QTest::keyClick(Form5->stiftbreite, Qt::Key_Down);
    EXPECT_EQ(QCursor::pos(), QPoint(208, 200));
    // The key reached the list: it moved from item 0 to item 1, which stands for width 2, while
    // the pointer stayed where it was.
    EXPECT_EQ(EditorPen.width(), 2);
    Form5->hide();
}

TEST_F(Tools, EachToolShowsItsCursor)
{
    Open(NewPicture());
    struct Case {
        EditorToolKind kind;
        QPoint hotSpot;
    };
    // The hot spot is the point of the cursor image that counts as the mouse position, so a wrong
    // value would make a tool act beside its visible tip.
    const Case cases[] = {
        {EditorToolKind::Freehand, {3, 3}},
        {EditorToolKind::Line, {5, 5}},
        {EditorToolKind::Ellipse, {8, 8}},
        {EditorToolKind::Rectangle, {3, 3}},
        {EditorToolKind::RoundRect, {3, 3}},
        {EditorToolKind::Pipette, {4, 27}},
        {EditorToolKind::Fill, {7, 28}},
        {EditorToolKind::Spray, {3, 3}},
        {EditorToolKind::Eraser, {4, 4}},
    };
    for (const Case& c : cases) {
        Choose(c.kind);
        const QCursor cursor = editor->blatt->cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << static_cast<int>(c.kind);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << static_cast<int>(c.kind);
        // A cursor can be built from a colour pixmap or from a two-colour bitmap, and the one not
        // used is null. Whichever is present must measure 32 × 32.
        const QSize image = cursor.pixmap().isNull() ? cursor.bitmap().size() : cursor.pixmap().size();
        EXPECT_EQ(image, QSize(32, 32)) << static_cast<int>(c.kind);
    }
    // With nothing on the clipboard, the insert switches to placing without floating an inset, so
    // the change of cursor can be seen by itself.
    QGuiApplication::clipboard()->clear();
    editor->Einfgen1Click();
    EXPECT_EQ(editor->blatt->cursor().shape(), Qt::ArrowCursor) << "placing shows the ordinary arrow";
    // The eraser was the last tool chosen in the loop, and its button stays down although the
    // current tool is now placing.
    EXPECT_TRUE(editor->tool_radiergummi->isChecked()) << "the buttons stay as they were";
}

TEST_F(Tools, PositionDisplayFollowsThePointer)
{
    Open(NewPicture());
    MoveTo(QPoint(12, 200));
    EXPECT_EQ(editor->anzeige->text(), "12 : 200");
    // A point outside the 341 × 256 area is shown as it comes, without being limited to the
    // picture.
    MoveTo(QPoint(-3, 300));
    EXPECT_EQ(editor->anzeige->text(), "-3 : 300");
}

TEST_F(Tools, ReopeningResetsSwatchesAndTool)
{
    Open(NewPicture());
    Choose(EditorToolKind::Pipette);
    // These two clicks on the black picture turn both colours black, so the white and red expected
    // after reopening must come from a reset and cannot be left over.
    Click(Qt::LeftButton, QPoint(0, 0));
    Click(Qt::RightButton, QPoint(0, 0));
    EditorPen.setWidth(7);
    Choose(EditorToolKind::Eraser);
    editor->BitBtn2Click();
    Open(NewPicture());
    EXPECT_EQ(editor->EditorTool, EditorToolKind::Freehand);
    EXPECT_TRUE(editor->tool_freihand->isChecked());
    EXPECT_EQ(editor->vordergrund->Color(), White);
    EXPECT_EQ(editor->Hintergrund->Color(), Red);
    EXPECT_EQ(EditorPen.width(), 7) << "the pen width survives";
    EXPECT_EQ(editor->blatt->cursor().hotSpot(), QPoint(3, 3)) << "the freehand cursor";
}

}  // namespace
