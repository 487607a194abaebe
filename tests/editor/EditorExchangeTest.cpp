/*
 * Follows pictures into and out of the editor through the clipboard and the load dialog, above all
 * the inset: a picture that floats over the drawing until some action stamps it in. Three pictures
 * are compared throughout: Bitmap() is the working picture, Screen() is what the user sees, and
 * *WorkCopy is the undo point. A floating inset appears on the screen but not in the bitmap. Its
 * size lives in the globals EditorInsetWidth and EditorInsetHeight, so one insert starts from the
 * size the last one left. The clipboard has to be filled before the insert or paste handler is
 * called.
 */
#include "EditorFixture.h"
#include "TestPictures.h"

#include "editor/DrawingArea.h"

#include "editor/Vorschau.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

void ClipboardHolds(const QImage& picture) { QGuiApplication::clipboard()->setImage(picture); }

class Exchange : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The clipboard belongs to the application and not to the editor, so a picture put there
        // by one test would still be there in the next.
        QGuiApplication::clipboard()->clear();
    }
    // The inset's size while it floats.
    QSize InsetSize() const { return editor->EditorInset ? editor->EditorInset->size() : QSize(); }
};

TEST_F(Exchange, InsetSizesFollowTheSourcesAspect)
{
    Open(NewPicture());
    EXPECT_EQ(QSize(EditorInsetWidth, EditorInsetHeight), QSize(170, 127));
    struct Step {
        QSize source;
        QSize inset;
    };
    // Each step starts from the size the step before left behind. A landscape source keeps the
    // width and adapts the height, a portrait one keeps the height: 128 · 480 / 640 = 96. The next
    // landscape then gets 96 · 480 / 640 = 72 rows, so the inset shrinks along the chain.
    const Step chain[] = {
        {{640, 480}, {170, 128}},                                                 // 127.5 rounds to 128
        {{480, 640}, {96, 128}}, {{640, 480}, {96, 72}}, {{200, 200}, {72, 72}},  // square: the width takes the height
    };
    for (const Step& step : chain) {
        ClipboardHolds(Filled(step.source.width(), step.source.height(), Qt::blue));
        editor->Einfgen1Click();
        EXPECT_TRUE(editor->EditorInsetFloating);
        EXPECT_EQ(QSize(EditorInsetWidth, EditorInsetHeight), step.inset) << step.source.width();
        EXPECT_EQ(InsetSize(), step.inset);
        EXPECT_EQ(editor->EditorTool, EditorToolKind::Placing);
    }
    // Each new inset stamped the one before it at (0, 0); the first was the largest.
    EXPECT_EQ(CountColor(Bitmap(), QColor(Qt::blue)), 170 * 128);
}

TEST_F(Exchange, InsetFloatsFramedOnScreenOnly)
{
    Open(NewPicture());
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    EXPECT_EQ(Bitmap(), NewPicture());
    // Floating already counts as a change, although the bitmap is still the old one.
    EXPECT_TRUE(editor->EditorModified);
    EXPECT_EQ(Screen().pixelColor(85, 60), QColor(Qt::blue));
    // The dotted not-xor frame lies on the inset's outermost rows and columns.
    const QColor inverted(255, 255, 0);
    // Blue (0, 0, 255) inverted is (255, 255, 0). Each edge must hold both colours and no third
    // one, which asks for a dotted line without fixing where its dots fall.
    for (QRect edge : {QRect(0, 0, 170, 1), QRect(0, 127, 170, 1), QRect(0, 0, 1, 128), QRect(169, 0, 1, 128)}) {
        const QImage line = Screen().copy(edge);
        EXPECT_GT(CountColor(line, inverted), 0);
        EXPECT_GT(CountColor(line, QColor(Qt::blue)), 0);
        EXPECT_EQ(CountColor(line, inverted) + CountColor(line, QColor(Qt::blue)), edge.width() * edge.height());
    }
    // The area one pixel further in is pure blue, so the frame is one pixel thick.
    EXPECT_EQ(CountColor(Screen().copy(1, 1, 168, 126), QColor(Qt::blue)), 168 * 126);
    EXPECT_EQ(Screen().pixelColor(170, 60), Black) << "the frame ends at the inset's last column";
    EXPECT_EQ(Screen().pixelColor(60, 128), Black);
}

TEST_F(Exchange, PasteFitsTheClipboardPictureOnWhite)
{
    struct Case {
        QSize source;
        bool format4x3;
        QRect drawn;
    };
    // 100 × 200 scaled to the full height is 128 × 256 and starts at column (341 − 128) / 2 = 106;
    // 320 × 256 fits as it is and starts at (341 − 320) / 2 = 10. With Format4x3 the same two
    // sources are stretched over the whole 341 × 256 and leave no white.
    const Case cases[] = {
        {{640, 480}, false, {0, 0, 341, 256}},
        {{100, 200}, false, {106, 0, 128, 256}},
        {{320, 256}, false, {10, 0, 320, 256}},
        {{100, 200}, true, {0, 0, 341, 256}},
        {{320, 256}, true, {0, 0, 341, 256}},
    };
    for (const Case& c : cases) {
        Format4x3 = c.format4x3;
        Open(NewPicture());
        ClipboardHolds(Filled(c.source.width(), c.source.height(), Qt::blue));
        editor->NeuausZwischenablage1Click();
        EXPECT_EQ(CountColor(Bitmap(), QColor(Qt::blue)), c.drawn.width() * c.drawn.height()) << c.source.width();
        EXPECT_EQ(CountColor(Bitmap(), White), 341 * 256 - c.drawn.width() * c.drawn.height());
        EXPECT_EQ(Bitmap().pixelColor(c.drawn.topLeft()), QColor(Qt::blue));
        // QRect::bottomRight() is the last pixel inside the rectangle, not the one behind it, so
        // it must still be blue.
        EXPECT_EQ(Bitmap().pixelColor(c.drawn.bottomRight()), QColor(Qt::blue));
        EXPECT_EQ(*WorkCopy, Bitmap()) << "the undo point is the pasted picture";
        EXPECT_EQ(Screen(), Bitmap());
        EXPECT_TRUE(editor->EditorModified);
        // Ends the case by closing the editor. Showing a dialog that is still visible does
        // nothing, so the next Open would skip the steps done on opening.
        editor->BitBtn2Click();
    }
}

TEST_F(Exchange, PasteButtonsFollowTheClipboard)
{
    Open(NewPicture());
    EXPECT_FALSE(editor->SpeedButton1->isEnabled());
    EXPECT_FALSE(editor->SpeedButton6->isEnabled());
    EXPECT_TRUE(editor->Image1->pixmap().isNull());
    ClipboardHolds(Filled(40, 30, Qt::blue));
    editor->RefreshClipboardPreview();
    EXPECT_TRUE(editor->SpeedButton1->isEnabled());
    EXPECT_TRUE(editor->SpeedButton6->isEnabled());
    EXPECT_EQ(editor->Image1->pixmap().size(), QSize(162, 129));
    // Without a bitmap "Bild im Bild einfügen" only switches to placing.
    QGuiApplication::clipboard()->clear();
    editor->RefreshClipboardPreview();
    EXPECT_FALSE(editor->SpeedButton1->isEnabled());
    // The handlers are called directly, past the disabled buttons, so they have to cope with an
    // empty clipboard themselves.
    editor->Einfgen1Click();
    EXPECT_EQ(editor->EditorTool, EditorToolKind::Placing);
    EXPECT_FALSE(editor->EditorInsetFloating);
    editor->NeuausZwischenablage1Click();
    EXPECT_EQ(Bitmap(), NewPicture());
}

TEST_F(Exchange, LeftPressOnTheInsetsRightEdgeStillDrags)
{
    const QImage picture = Filled(341, 256, Qt::green);
    Open(picture);
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    // The inset covers columns 0 to 169 and rows 0 to 127, so this point is one beyond its last
    // pixel in both directions. The hit test still counts it as inside.
    Press(Qt::LeftButton, QPoint(170, 128));
    ASSERT_TRUE(editor->EditorInsetFloating);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    MoveTo(QPoint(180, 138));
    EXPECT_EQ(editor->EditorInsetPos, QPoint(10, 10));
    EXPECT_EQ(Screen().pixelColor(5, 5), QColor(Qt::green)) << "the old place shows the picture again";
    EXPECT_EQ(Screen().pixelColor(100, 100), QColor(Qt::blue));
    // The inset keeps its distance to the pointer. It was pressed at (170, 128) while at (0, 0),
    // so a pointer at (-20, 148) puts it at (-20 − 170, 148 − 128) = (-190, 20).
    MoveTo(QPoint(-20, 148));
    EXPECT_EQ(editor->EditorInsetPos, QPoint(-190, 20)) << "the inset may leave the area";
    // Brings the inset to (30, 20). Its hit area now ends at (200, 148), so the press at (201,
    // 149) further down falls outside it.
    MoveTo(QPoint(200, 148));
    Release(Qt::LeftButton, QPoint(200, 148));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(editor->EditorInsetFloating);
    EXPECT_EQ(Bitmap(), picture) << "nothing is stamped while dragging";
    // One pixel further right a left press stamps it and draws.
    Press(Qt::LeftButton, QPoint(201, 149));
    EXPECT_FALSE(editor->EditorInsetFloating);
    Release(Qt::LeftButton, QPoint(201, 149));
    EXPECT_EQ(Bitmap().pixelColor(30, 20), QColor(Qt::blue));
    EXPECT_EQ(Bitmap().pixelColor(29, 20), QColor(Qt::green));
    EXPECT_EQ(editor->EditorTool, EditorToolKind::Freehand) << "the release repaint ends placing";
}

TEST_F(Exchange, RightPressStampsTheInset)
{
    Open(NewPicture());
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    // The point lies inside the inset, where a left press would begin a drag; the right button
    // stamps instead.
    Click(Qt::RightButton, QPoint(50, 50));
    EXPECT_FALSE(editor->EditorInsetFloating);
    EXPECT_EQ(Bitmap().pixelColor(50, 50), QColor(Qt::blue)) << "placing draws nothing";
    EXPECT_EQ(CountColor(Bitmap(), QColor(Qt::blue)), 170 * 128);
}

TEST_F(Exchange, CopyWhileAnInsetFloatsLeavesItOut)
{
    const QImage picture = Filled(341, 256, Qt::green);
    Open(picture);
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    editor->Kopieren2Click();
    // QImage counts pictures of different formats as unequal, and the clipboard may return another
    // format than it was given, hence the conversion.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_TRUE(editor->EditorInsetFloating);
}

TEST_F(Exchange, UndoAfterInsertingRemovesInsetAndLastStroke)
{
    Open(NewPicture());
    Click(Qt::LeftButton, QPoint(200, 200));
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    // The undo point dates from the press at (200, 200) and the insert took no new one. One undo
    // therefore goes back past the inset and the dot together.
    editor->undo1Click();
    EXPECT_FALSE(editor->EditorInsetFloating);
    EXPECT_EQ(Bitmap(), NewPicture());
    EXPECT_EQ(Screen(), NewPicture());
    editor->undo1Click();
    EXPECT_EQ(Bitmap(), NewPicture()) << "twice is once";
}

TEST_F(Exchange, UndoReturnsToTheLastPress)
{
    Open(NewPicture());
    Click(Qt::LeftButton, QPoint(10, 10));
    const QImage afterFirst = Bitmap();
    // This press stores the picture with the first dot as the new undo point. There is a single
    // such point and no history, so the second undo finds the same picture again.
    Click(Qt::LeftButton, QPoint(20, 20));
    editor->undo1Click();
    EXPECT_EQ(Bitmap(), afterFirst);
    editor->undo1Click();
    EXPECT_EQ(Bitmap(), afterFirst);
}

TEST_F(Exchange, ClearAsksFirst)
{
    const QImage picture = Filled(341, 256, Qt::green);
    Open(picture);
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    // Used up in order: No for the first click on clear, Yes for the second.
    dialogs.yesNoAnswers = {false, true};
    editor->loesch1Click();
    EXPECT_EQ(dialogs.shown.back(), (ShownMessage{"Frage", "Möchten Sie die Grafik löschen?"}));
    EXPECT_EQ(Bitmap(), picture);
    EXPECT_TRUE(editor->EditorInsetFloating) << "No leaves the inset floating";
    EXPECT_TRUE(editor->EditorModified);
    editor->loesch1Click();
    EXPECT_EQ(Bitmap(), Filled(341, 256, Qt::white));
    EXPECT_EQ(Screen(), Bitmap());
    EXPECT_FALSE(editor->EditorInsetFloating);
    EXPECT_FALSE(editor->EditorModified);
    // Clearing stamps the inset first but takes no undo point of its own; otherwise this undo
    // would bring back the picture with the blue inset in it.
    editor->undo1Click();
    EXPECT_EQ(Bitmap(), picture) << "the stamp's undo point is the picture before the inset";
}

TEST_F(Exchange, PenWidthTakesAnUndoPointAfterStamping)
{
    Open(NewPicture());
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    // SpeedButton5Click returns only once its modal dialog has closed, so the timer must be set
    // beforehand. It fires inside the dialog's event loop and closes the dialog.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    editor->SpeedButton5Click();
    EXPECT_FALSE(editor->EditorInsetFloating);
    // The undo point already contains the inset, so a later undo would no longer remove it.
    EXPECT_EQ(CountColor(*WorkCopy, QColor(Qt::blue)), 170 * 128);
    EXPECT_EQ(Screen(), Bitmap());
}

TEST_F(Exchange, InsetFromAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("inset.bmp");
    WriteBmp(Filled(100, 200, Qt::blue), path);
    QFile garbage(dir.filePath("garbage.bmp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("nothing");
    garbage.close();
    Open(NewPicture());

    // Goes through the load dialog as a user would: directory, file, OK. It has to run from a
    // timer, because LadenEinfuegenClick blocks while the dialog is open.
    const auto choose = [&](const char* name) {
        Vorschau2->SetDirectory(dir.path());
        Vorschau2->ClickFile(name);
        Vorschau2->BitBtn1Click();
    };
    QTimer::singleShot(0, [&] { choose("garbage.bmp"); });
    editor->LadenEinfuegenClick();
    EXPECT_EQ(dialogs.shown.back(), (ShownMessage{"Problem", "Die Datei konnte nicht gelesen werden!"}));
    EXPECT_FALSE(editor->EditorInsetFloating);
    EXPECT_EQ(QSize(EditorInsetWidth, EditorInsetHeight), QSize(170, 127));
    // The tool switches to placing even though the load failed; the inset size, in contrast, stays
    // as it was.
    EXPECT_EQ(editor->EditorTool, EditorToolKind::Placing);

    QTimer::singleShot(0, [&] { choose("inset.bmp"); });
    editor->LadenEinfuegenClick();
    EXPECT_EQ(PictureFileName, path);
    EXPECT_TRUE(editor->EditorInsetFloating);
    // 127 · 100 / 200 = 63.5, rounded up to 64, while the height stays at 127.
    EXPECT_EQ(QSize(EditorInsetWidth, EditorInsetHeight), QSize(64, 127)) << "portrait: width from the height";
    EXPECT_EQ(InsetSize(), QSize(64, 127));

    QTimer::singleShot(0, [] { Vorschau2->BitBtn2Click(); });
    editor->LadenEinfuegenClick();
    EXPECT_FALSE(editor->EditorInsetFloating) << "the old inset was stamped before the dialog";
    EXPECT_EQ(CountColor(Bitmap(), QColor(Qt::blue)), 64 * 127);
}

TEST_F(Exchange, ClosingByTheWindowDropsAFloatingInset)
{
    Open(NewPicture());
    ClipboardHolds(Filled(640, 480, Qt::blue));
    editor->Einfgen1Click();
    // Taken while the inset floats, to show that closing neither stamps it into WorkCopy nor
    // releases WorkCopy, as BitBtn2 would.
    const QImage handedOver = *WorkCopy;
    editor->close();
    EXPECT_EQ(*WorkCopy, handedOver) << "the window's close changes nothing";
    EXPECT_TRUE(editor->EditorBitmap.isNull());
    // Opens the same editor object again, so an inset left over from the first session would show
    // up here.
    Open(NewPicture());
    EXPECT_FALSE(editor->EditorInsetFloating);
    EXPECT_EQ(Bitmap(), NewPicture()) << "the old inset does not land in the next picture";
}

}  // namespace
