/*
 * Drives an inset, a second picture laid into the window's picture, from its start through
 * resizing and moving to its end by the right mouse button. An inset starts from the clipboard,
 * from the load dialog or from a dropped file, and the tests then send mouse events and compare
 * the picture pixel by pixel with one composed by WithInset. While the edit runs, w.OpenEdit holds
 * it, EditWindow names its window and WorkCopy keeps the picture without the inset. InsetWidth and
 * InsetHeight are shared by all windows and outlive the edit, so one inset affects the size of the
 * next. A start that fails must leave no edit, no EditWindow and no WorkCopy behind.
 */
#include "pictedit/InsetPlacement.h"
#include "PictureWindowFixture.h"
#include "editor/Vorschau.h"
#include "transfer/CommandMessages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

const QString InsetHint = "Bildeinfügen beenden = rechte Maustaste";

class InsetPlacementTest : public PictureWindowTest {
protected:
    void SetUp() override
    {
        PictureWindowTest::SetUp();
        // The clipboard belongs to the whole application, so a picture left by an earlier test
        // would otherwise start an inset where none is expected.
        QGuiApplication::clipboard()->clear();
    }

    // The main window's "Bild im Bild" with this picture on the clipboard.
    InsetPlacement* StartFromClipboard(TScanDraw& w, const QImage& source)
    {
        QGuiApplication::clipboard()->setImage(source);
        // EditWindow has to name the window before the message is sent; a start that fails sets it
        // back to null. The returned pointer is still owned by w.OpenEdit, and it is null if no
        // edit began.
        EditWindow = &w;
        SendPictureMessage(&w, Msg::Inset, Param::FromClipboard);
        return dynamic_cast<InsetPlacement*>(w.OpenEdit.get());
    }

    // A bitmap file of the picture in the test's folder.
    QString File(const QString& name, const QImage& picture)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(picture.save(path, "BMP"));
        return path;
    }
    QString Garbage(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The first two bytes are the signature of a bitmap file, so the failure comes from
        // reading the header and not from the file type.
        file.write("BM this is no bitmap at all");
        return path;
    }

    // The picture with the source scaled to the size drawn at the point.
    static QImage WithInset(QImage picture, const QImage& source, QSize size, QPoint at)
    {
        // Scaling uses the same StretchCopy throughout, so the comparison can be exact. The
        // painter clips what lies outside the picture, which lets the point be negative and the
        // size exceed the picture.
        QImage scaled(size, QImage::Format_RGB32);
        raster::StretchCopy(source, scaled);
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, scaled);
        return picture;
    }

    // Ends the edit with the inset left in the picture, unless a move is under way. Objects handed
    // to deleteLater survive an ordinary processEvents at this level, so their deletion is forced
    // here before the test goes on.
    static void EndByRightButton(TScanDraw& w)
    {
        Press(w, Qt::RightButton, 300, 200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // dir must stay declared before folder, which is initialised from its path.
    QTemporaryDir dir;
    QDir folder{dir.path()};
    const QImage source4x3 = Pattern(640, 480, qRgb(0, 128, 255));
};

TEST_F(InsetPlacementTest, ClipboardInsetStartsAtTheCornerWithItsAspectKept)
{
    TScanDraw& w = OpenWindow();
    w.Picture = Pattern(341, 256, qRgb(90, 20, 20));
    w.FormPaint();
    const QImage before = w.Picture;
    const QString caption = w.windowTitle();
    InsetPlacement* edit = StartFromClipboard(w, source4x3);
    ASSERT_NE(edit, nullptr);
    // A source wider than it is high keeps the width and gets its height from the aspect: 170 *
    // 480 / 640 = 127.5.
    EXPECT_EQ(InsetWidth, 170);
    EXPECT_EQ(InsetHeight, 128);  // 127.5 goes to the even 128
    EXPECT_EQ(w.Picture, WithInset(before, source4x3, {170, 128}, {0, 0}));
    EXPECT_EQ(OverlayBox(w), QRect(0, 0, 170, 128));
    EXPECT_EQ(w.windowTitle(), InsetHint);
    EXPECT_EQ(w.SavedCaption, caption);
    EXPECT_EQ(EditMode, EditModeInset);
    EXPECT_EQ(EditWindow, &w);
    EXPECT_TRUE(w.TextEntryOpen);
    // The copy holds the picture without the inset, which is needed to take the inset out again
    // when it is moved.
    EXPECT_EQ(*WorkCopy, before);
    EXPECT_FALSE(main.textCommandsEnabled);
    for (auto [command, enabled] : commands.enabled)
        EXPECT_FALSE(enabled) << int(command);
}

TEST_F(InsetPlacementTest, EachInsetStartsFromTheSizeOfTheLastOne)
{
    TScanDraw& w = OpenWindow();
    StartFromClipboard(w, source4x3);
    EndByRightButton(w);
    PictureFileName = File("hoch.bmp", Pattern(100, 200, qRgb(10, 200, 10)));
    InsetPlacement::StartFromDroppedFile(w);
    ASSERT_NE(w.OpenEdit, nullptr);
    // An upright source keeps the height instead. The first inset left 170 x 128, so the width
    // becomes 128 * 100 / 200 = 64.
    EXPECT_EQ(InsetWidth, 64);
    EXPECT_EQ(InsetHeight, 128);
    EXPECT_EQ(w.InsetScaled->size(), QSize(64, 128));
    EndByRightButton(w);
    StartFromClipboard(w, source4x3);
    // Now the width of 64 stays and the height follows as 64 * 480 / 640 = 48, so the size has
    // shrunk through the upright picture in between.
    EXPECT_EQ(InsetWidth, 64);
    EXPECT_EQ(InsetHeight, 48);
}

TEST_F(InsetPlacementTest, AnEmptyClipboardStartsNothing)
{
    TScanDraw& w = OpenWindow();
    EditWindow = &w;
    SendPictureMessage(&w, Msg::Inset, Param::FromClipboard);
    EXPECT_EQ(w.OpenEdit, nullptr);
    // The failed start has to clear EditWindow, or later edits would find a window that seems
    // busy.
    EXPECT_EQ(EditWindow, nullptr);
    EXPECT_FALSE(WorkCopy.has_value());
    EXPECT_TRUE(main.textCommandsEnabled);
}

TEST_F(InsetPlacementTest, TheRightEdgeStopsAtTheMinimumAndTheHeightFollows)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    StartFromClipboard(w, source4x3);
    // The inset covers x from 0 to 169, so this is its last column. The move without a button
    // picks the edge, and the press then starts the drag.
    Move(w, 169, 50);
    EXPECT_EQ(w.PaintBox1->cursor().shape(), Qt::SizeHorCursor);
    Press(w, Qt::LeftButton, 169, 50);
    // The pointer asks for far less than the minimum width of 48. The height is then 48 * 480 /
    // 640 = 36.
    Move(w, 10, 50, Qt::LeftButton);
    EXPECT_EQ(OverlayBox(w), QRect(0, 0, 48, 36));
    Release(w, Qt::LeftButton, 10, 50);
    EXPECT_EQ(InsetWidth, 48);
    EXPECT_EQ(InsetHeight, 36);
    EXPECT_EQ(w.InsetScaled->size(), QSize(48, 36));
    EXPECT_EQ(w.Picture, WithInset(before, source4x3, {48, 36}, {0, 0}));
}

TEST_F(InsetPlacementTest, FreeScalingChangesOnlyTheDraggedDimension)
{
    // With free scaling the aspect is not kept: the height goes to 200 while the width stays at
    // 170.
    FreeInsetScaling = true;
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    StartFromClipboard(w, source4x3);
    Move(w, 80, 127);
    EXPECT_EQ(w.PaintBox1->cursor().shape(), Qt::SizeVerCursor);
    Press(w, Qt::LeftButton, 80, 127);
    Move(w, 80, 200, Qt::LeftButton);
    Release(w, Qt::LeftButton, 80, 200);
    EXPECT_EQ(InsetWidth, 170);
    EXPECT_EQ(InsetHeight, 200);
    EXPECT_EQ(w.Picture, WithInset(before, source4x3, {170, 200}, {0, 0}));
}

TEST_F(InsetPlacementTest, TheLeftEdgeDraggedAcrossTheMinimumPushesTheRightEdgeOut)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    StartFromClipboard(w, source4x3);
    Move(w, 1, 50);
    Press(w, Qt::LeftButton, 1, 50);
    Move(w, 130, 50, Qt::LeftButton);
    // Only the frame of the drag shows: 48 wide from the pointer, 8 beyond the old right edge.
    EXPECT_EQ(OverlayBox(w), QRect(130, 0, 48, 36));
    // At 130 the distance to the old right edge was 40, less than the minimum of 48, so the frame
    // became 130 to 178. Once it is at the minimum, moving on to the right no longer shifts it.
    Move(w, 140, 50, Qt::LeftButton);
    EXPECT_EQ(OverlayBox(w), QRect(130, 0, 48, 36));
    Release(w, Qt::LeftButton, 140, 50);
    EXPECT_EQ(InsetWidth, 48);
    EXPECT_EQ(InsetHeight, 36);
    EXPECT_EQ(w.Picture, WithInset(before, source4x3, {48, 36}, {130, 0}));
}

TEST_F(InsetPlacementTest, ResizeMovesOutsideTheClientAreIgnored)
{
    TScanDraw& w = OpenWindow();
    StartFromClipboard(w, source4x3);
    Move(w, 169, 50);
    Press(w, Qt::LeftButton, 169, 50);
    // The client is 341 wide, so x = 341 is the first column outside and the drag must not change
    // the size.
    Move(w, 341, 50, Qt::LeftButton);
    Release(w, Qt::LeftButton, 341, 50);
    EXPECT_EQ(InsetWidth, 170);
    EXPECT_EQ(InsetHeight, 128);
}

TEST_F(InsetPlacementTest, AnInsetTooSlimForAPixelCanStillBeWidened)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    const QImage slim = Pattern(1, 300, qRgb(250, 0, 0));
    StartFromClipboard(w, slim);
    // A first upright inset is 127 high, so the width is 127 * 1 / 300, about 0.4, which rounds to
    // 0. The edit still runs, but there is nothing to draw.
    EXPECT_EQ(InsetWidth, 0);
    EXPECT_EQ(w.Picture, before);
    // Its frame is a point at the corner, whose edges are the left one.
    Move(w, 1, 1);
    Press(w, Qt::LeftButton, 1, 1);
    Move(w, 60, 5, Qt::LeftButton);
    Release(w, Qt::LeftButton, 60, 5);
    // The width jumps to the minimum and the corner stays at (0, 0) although the pointer is at 60.
    // The height follows the aspect as 48 * 300 = 14400, of which the picture shows just the top.
    EXPECT_EQ(InsetWidth, 48);
    EXPECT_EQ(InsetHeight, 14400);
    EXPECT_EQ(w.Picture, WithInset(before, slim, {48, 14400}, {0, 0}));
}

TEST_F(InsetPlacementTest, AtZoomOneAndAHalfTheFrameRoundsHalvesToEven)
{
    TScanDraw& w = OpenWindow(200);
    StartFromClipboard(w, Pattern(170, 127, qRgb(0, 0, 200)));
    EXPECT_EQ(InsetWidth, 170);
    EXPECT_EQ(InsetHeight, 127);
    // The overlay is measured on the screen while InsetWidth and InsetHeight count picture pixels:
    // 170 * 1.5 = 255, and 127 * 1.5 = 190.5 goes to the even 190.
    EXPECT_EQ(OverlayBox(w), QRect(0, 0, 255, 190));
}

TEST_F(InsetPlacementTest, OnePixelInsideAnEdgeResizesThreePixelsInsideMoves)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    InsetPlacement* edit = StartFromClipboard(w, source4x3);
    const QImage withInset = w.Picture;
    Move(w, 1, 60);
    EXPECT_FALSE(edit->Moves());
    EXPECT_EQ(InsetDragState, 117);
    Press(w, Qt::LeftButton, 1, 60);
    EXPECT_EQ(w.Picture, withInset);  // a resize keeps the inset in the picture
    // Released without a move, so the size is unchanged and the inset still starts at the corner
    // for the next step.
    Release(w, Qt::LeftButton, 1, 60);

    Move(w, 3, 60);
    EXPECT_TRUE(edit->Moves());
    EXPECT_EQ(w.PaintBox1->cursor().shape(), Qt::SizeAllCursor);
    Press(w, Qt::LeftButton, 3, 60);
    EXPECT_EQ(w.Picture, before);  // a move takes it out
}

TEST_F(InsetPlacementTest, RightPressDuringAMoveEndsWithTheInsetTakenOut)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    const QString caption = w.windowTitle();
    StartFromClipboard(w, source4x3);
    Move(w, 50, 50);
    // This press already takes the inset out of the picture. The right press comes before it is
    // put back, so the old picture remains.
    Press(w, Qt::LeftButton, 50, 50);
    Move(w, 80, 80, Qt::LeftButton);
    Press(w, Qt::RightButton, 80, 80);
    EXPECT_EQ(w.Picture, before);
    EXPECT_EQ(EditWindow, nullptr);
    EXPECT_FALSE(w.TextEntryOpen);
    EXPECT_FALSE(WorkCopy.has_value());
    EXPECT_FALSE(w.InsetSource.has_value());
    EXPECT_FALSE(w.InsetScaled.has_value());
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_TRUE(OverlayBox(w).isEmpty());
    EXPECT_TRUE(main.textCommandsEnabled);
}

TEST_F(InsetPlacementTest, AnInsetMovedPartlyOffKeepsOnlyThePartInside)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    StartFromClipboard(w, source4x3);
    Move(w, 100, 100);
    Press(w, Qt::LeftButton, 100, 100);
    Move(w, 20, 30, Qt::LeftButton);
    // The frame from (-80, -70): only its right and bottom edges fall inside.
    const QRect frame = OverlayBox(w);
    // The pointer went from (100, 100) to (20, 30), which shifts the frame by (-80, -70). Its last
    // column is -80 + 170 - 1 = 89 and its last row -70 + 128 - 1 = 57.
    EXPECT_EQ(frame.right(), 89);
    EXPECT_EQ(frame.bottom(), 57);
    EXPECT_TRUE(QRect(0, 0, 90, 58).contains(frame));
    Release(w, Qt::LeftButton, 20, 30);
    EXPECT_EQ(w.Picture, WithInset(before, source4x3, {170, 128}, {-80, -70}));
    // Ending after the release keeps the cropped inset, unlike a right press during the move.
    EndByRightButton(w);
    EXPECT_EQ(w.Picture, WithInset(before, source4x3, {170, 128}, {-80, -70}));
}

TEST_F(InsetPlacementTest, TheEndGivesTheCommandsBack)
{
    TScanDraw& w = OpenWindow();
    OpenWindow();  // a second window: "Alle löschen" comes back
    StartFromClipboard(w, source4x3);
    EndByRightButton(w);
    for (auto [command, enabled] : commands.enabled)
        EXPECT_TRUE(enabled) << int(command);  // the clipboard holds a picture
    EXPECT_TRUE(main.textCommandsEnabled);
    EXPECT_EQ(EditMode, EditModeInset);  // the inset edit leaves the mode as it was
}

TEST_F(InsetPlacementTest, LoadDialogOkWithoutAFileStartsNothing)
{
    TScanDraw& w = OpenWindow();
    CreateVorschau2(nullptr);
    Vorschau2->SetDirectory(dir.path());  // an empty folder: nothing is selected
    // The message does not return until the dialog is closed, so the click is queued first and
    // runs from the dialog's own event loop. Sending the message before queueing it would leave
    // the test waiting.
    QTimer::singleShot(0, [] { Vorschau2->BitBtn1Click(); });
    EditWindow = &w;
    SendPictureMessage(&w, Msg::Inset, Param::FromFile);
    EXPECT_TRUE(PictureFileName.isEmpty());
    EXPECT_EQ(w.OpenEdit, nullptr);
    EXPECT_EQ(EditWindow, nullptr);
    EXPECT_TRUE(main.textCommandsEnabled);
    EXPECT_TRUE(commands.enabled[EditCommandControls::Command::Inset]);
}

TEST_F(InsetPlacementTest, ACancelledLoadDialogStartsNothing)
{
    TScanDraw& w = OpenWindow();
    File("hoch.bmp", Pattern(100, 200, qRgb(200, 200, 0)));
    PictureFileName = "vorher.bmp";
    CreateVorschau2(nullptr);
    Vorschau2->SetDirectory(dir.path());
    QTimer::singleShot(0, [] {
        // A file is selected before the cancel, so the test shows that a mere selection does not
        // reach PictureFileName.
        Vorschau2->ClickFile("hoch.bmp");
        Vorschau2->BitBtn2Click();
    });
    EditWindow = &w;
    SendPictureMessage(&w, Msg::Inset, Param::FromFile);
    EXPECT_EQ(PictureFileName, "vorher.bmp");
    EXPECT_EQ(w.OpenEdit, nullptr);
    EXPECT_EQ(EditWindow, nullptr);
    EXPECT_FALSE(WorkCopy.has_value());
}

TEST_F(InsetPlacementTest, AChosenFileBecomesTheInset)
{
    TScanDraw& w = OpenWindow();
    const QImage before = w.Picture;
    const QImage portrait = Pattern(100, 200, qRgb(200, 200, 0));
    File("hoch.bmp", portrait);
    CreateVorschau2(nullptr);
    Vorschau2->SetDirectory(dir.path());
    QTimer::singleShot(0, [] {
        Vorschau2->ClickFile("hoch.bmp");
        Vorschau2->BitBtn1Click();
    });
    EditWindow = &w;
    SendPictureMessage(&w, Msg::Inset, 0);  // any parameter but 305 loads a file
    ASSERT_NE(w.OpenEdit, nullptr);
    // The first inset starts from a height of 127, so the width is 127 * 100 / 200 = 63.5, which
    // goes to the even 64.
    EXPECT_EQ(InsetWidth, 64);
    EXPECT_EQ(InsetHeight, 127);
    EXPECT_EQ(w.Picture, WithInset(before, portrait, {64, 127}, {0, 0}));
}

TEST_F(InsetPlacementTest, AnUnreadableFileIsReportedAndStartsNothing)
{
    struct Case {
        const char* name;
        std::function<void(TScanDraw&)> start;
        QString message;
    };
    // Both ways in must clean up alike, but each has its own message text.
    const Case cases[] = {
        {"chosen",
            [this](TScanDraw& w) {
                CreateVorschau2(nullptr);
                Vorschau2->SetDirectory(dir.path());
                QTimer::singleShot(0, [] {
                    Vorschau2->ClickFile("kaputt.bmp");
                    Vorschau2->BitBtn1Click();
                });
                EditWindow = &w;
                SendPictureMessage(&w, Msg::Inset, Param::FromFile);
            },
            "Die Datei konnte nicht gelesen werden!"},
        {"dropped",
            [this](TScanDraw& w) {
                PictureFileName = folder.filePath("kaputt.bmp");
                InsetPlacement::StartFromDroppedFile(w);
            },
            "Das Bild konnte nicht gelesen werden!"},
    };
    Garbage("kaputt.bmp");
    for (const Case& c : cases) {
        TScanDraw& w = OpenWindow();
        const QImage before = w.Picture;
        const QString caption = w.windowTitle();
        dialogs.shown.clear();
        c.start(w);
        // Guards the call to back() below. Only the last message is compared, so the dialog may
        // have shown others before it.
        ASSERT_FALSE(dialogs.shown.empty()) << c.name;
        EXPECT_EQ(dialogs.shown.back(), (ShownMessage{"Problem", c.message})) << c.name;
        EXPECT_EQ(w.OpenEdit, nullptr) << c.name;
        EXPECT_EQ(EditWindow, nullptr) << c.name;
        EXPECT_FALSE(WorkCopy.has_value()) << c.name;
        EXPECT_FALSE(w.InsetSource.has_value()) << c.name;
        EXPECT_EQ(w.Picture, before) << c.name;
        EXPECT_EQ(w.windowTitle(), caption) << c.name;
        EXPECT_TRUE(main.textCommandsEnabled) << c.name;
    }
}

TEST_F(InsetPlacementTest, ADroppedInsetWaitsForARunningEdit)
{
    TScanDraw& w = OpenWindow();
    TScanDraw& other = OpenWindow();
    StartFromClipboard(w, source4x3);
    const QImage during = w.Picture;
    PictureFileName = File("bild.bmp", Pattern(50, 50, qRgb(1, 1, 1)));
    // An edit in one window blocks the start in another, because EditWindow, WorkCopy and the
    // inset size exist once for all windows. The attempt ends in a message and must leave the
    // running inset untouched.
    InsetPlacement::StartFromDroppedFile(other);
    EXPECT_EQ(
        dialogs.shown, (std::vector<ShownMessage>{{"Information", "Sie müssen erst die Bildbearbeitung beenden."}}));
    EXPECT_EQ(other.OpenEdit, nullptr);
    EXPECT_EQ(EditWindow, &w);
    EXPECT_EQ(w.Picture, during);
    EXPECT_EQ(InsetWidth, 170);
}

}  // namespace
