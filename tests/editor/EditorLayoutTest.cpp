/*
 * Checks the position, caption and hint of the controls in the editor and its three small dialogs,
 * and what Enter, Escape and closing the window do to the picture being edited. Positions are
 * compared relative to the dialog, so controls inside panels and those directly on the dialog
 * share one table. Two tests also save screenshots to the build directory for viewing; what they
 * show is not compared with anything.
 */
#include "EditorFixture.h"
#include "TestPictures.h"

#include "core/ColorSwatch.h"
#include "editor/ColorGrid.h"
#include "editor/DrawingArea.h"
#include "editor/InsetSizeDialog.h"
#include "editor/PenWidthDialog.h"
#include "editor/Vorschau.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// mapTo climbs the chain of parents, so the control must be a descendant of the dialog. The result
// counts from the dialog's top left corner even for a control inside a panel.
QRect InDialog(const QWidget* dialog, const QWidget* control)
{
    return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

class Layout : public EditorTest {};

TEST_F(Layout, ControlsStandWhereTheFormPutsThem)
{
    Open(NewPicture());
    EXPECT_EQ(editor->windowTitle(), "Bildbearbeiten");
    EXPECT_EQ(editor->size(), QSize(590, 350));
    struct Case {
        const QWidget* control;
        QRect rect;
        const char* hint;
    };
    // An empty hint demands that the control has no tool tip. The rectangles of Hintergrund and
    // vordergrund overlap from (520, 216) to (568, 264), so moving one of them changes how much of
    // the other can be seen.
    const Case cases[] = {
        {editor->Panel2, {0, 0, 590, 29}, ""},
        {editor->SpeedLadenButton10, {56, 1, 25, 25}, "Bild laden"},
        {editor->SpeedButton7, {81, 1, 25, 25}, "Bild speichern"},
        {editor->SpeedButton3, {129, 1, 25, 25}, "Kopieren"},
        {editor->SpeedButton1, {152, 1, 25, 25}, "Einfügen"},
        {editor->LadenEinfuegen, {176, 1, 25, 25}, "Bild im Bild laden"},
        {editor->SpeedButton6, {201, 1, 25, 25}, "Bild im Bild einfügen"},
        {editor->SpeedBildBild1, {256, 1, 25, 25}, "Bild im Bild Größe"},
        {editor->SpeedButton5, {281, 1, 25, 25}, "Stiftbreite"},
        {editor->undo1, {352, 1, 25, 25}, "Rückgängig"},
        {editor->loesch1, {376, 1, 25, 25}, "Löschen"},
        {editor->anzeige, {488, 3, 89, 20}, ""},
        {editor->toolbar, {0, 29, 29, 321}, ""},
        {editor->tool_freihand, {1, 30, 25, 25}, "Stift"},
        {editor->tool_linie, {1, 54, 25, 25}, "Linie"},
        {editor->tool_kreis, {1, 78, 25, 25}, "Kreis"},
        {editor->tool_rechteck, {1, 102, 25, 25}, "Rechteck"},
        {editor->tool_RndRect, {1, 126, 25, 25}, "Rechteck"},
        {editor->tool_pipette, {1, 150, 25, 25}, "Farbe übernehmen"},
        {editor->tool_spray, {1, 174, 25, 25}, "Spraydose"},
        {editor->tool_eimer, {1, 198, 25, 25}, "Füllen"},
        {editor->tool_radiergummi, {1, 222, 25, 25}, "Radiergummi"},
        {editor->blatt, {45, 45, 341, 256}, ""},
        {editor->Image1, {408, 48, 162, 129}, "Zwischenablage"},
        {editor->ColorGrid1, {400, 200, 96, 104}, ""},
        {editor->Hintergrund, {504, 200, 65, 65}, "Hintergrundfarbe"},
        {editor->vordergrund, {520, 216, 57, 57}, "Vordergrundfarbe"},
        {editor->BitBtn1, {64, 312, 137, 33}, ""},
        {editor->BitBtn2, {416, 312, 137, 33}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InDialog(editor.get(), c.control), c.rect) << c.control->objectName().toStdString() << c.hint;
        EXPECT_EQ(c.control->toolTip(), QString::fromUtf8(c.hint)) << c.hint;
    }
    EXPECT_EQ(editor->BitBtn1->text(), "Übernehmen");
    EXPECT_EQ(editor->BitBtn2->text(), "Abbruch");
    // Enter presses the default button, which the next test depends on.
    EXPECT_TRUE(editor->BitBtn2->isDefault());
}

TEST_F(Layout, EnterPressesAbbruch)
{
    Open(NewPicture());
    // Leaves a change in the picture, so that Enter gives up real work and not an untouched copy.
    Click(Qt::LeftButton, QPoint(5, 5));
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(WorkCopy) << "Abbruch releases the work copy";
}

TEST_F(Layout, EscapePressesAbbruchAndTheWindowCloseOnlyCloses)
{
    Open(NewPicture());
    // Both ways of leaving hide the editor, so visibility cannot tell them apart; WorkCopy can.
    // Escape goes through Abbruch and releases it, while close() further down leaves it set but
    // still empties EditorBitmap.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(WorkCopy);
    Open(NewPicture());
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(WorkCopy);
    EXPECT_TRUE(editor->EditorBitmap.isNull());
}

// A picture of the open editor, kept beside the test binary for a person to
// compare with the form's table.
TEST_F(Layout, ScreenshotOfTheOpenEditor)
{
    // Becomes a gradient: red grows from 0 to 255 over the columns and green over the rows, while
    // blue stays at 128. The last pixel (340, 255) is therefore (255, 255, 128).
    QImage picture = NewPicture();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 341; ++x)
            picture.setPixelColor(x, y, QColor(x * 255 / 340, y * 255 / 255, 128));
    Open(picture);
    Choose(EditorToolKind::Rectangle);
    Click(Qt::RightButton, QPoint(40, 40));
    Stroke(Qt::RightButton, QPoint(60, 50), QPoint(200, 150));
    // Gives the clipboard preview something to show and supplies the inset, so both appear in the
    // screenshot.
    QGuiApplication::clipboard()->setImage(Filled(64, 48, Qt::blue));
    editor->RefreshClipboardPreview();
    editor->Einfgen1Click();
    const QString path = QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath("editor-screenshot.png");
    const QImage shot = editor->grab().toImage();
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    // grab() delivers device pixels, so the layout size is scaled before comparing: at a ratio of
    // 2 the image is 1180 × 700.
    EXPECT_EQ(shot.size(), QSize(590, 350) * editor->devicePixelRatio());
}

// A control with the rectangle it must occupy, counted from the top left corner of its dialog.
struct Placed {
    const QWidget* control;
    QRect rect;
};

// Uses EXPECT throughout, so one misplaced control does not hide the others after it. Each failure
// names the dialog by its window title.
void ExpectPlaced(const QWidget& dialog, QSize client, std::initializer_list<Placed> controls)
{
    EXPECT_EQ(dialog.size(), client) << dialog.windowTitle().toStdString();
    for (const Placed& p : controls)
        EXPECT_EQ(InDialog(&dialog, p.control), p.rect) << dialog.windowTitle().toStdString();
}

// Saves a picture of the dialog beside the test binary, replacing one of the same name. The test
// fails only if saving fails, not over what the picture shows.
void Keep(QWidget& dialog, const char* name)
{
    const QString path = QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(dialog.grab().save(path)) << name;
}

TEST_F(Layout, SmallDialogs)
{
    // None of the three dialogs is shown here. Their size and layout must therefore be settled by
    // construction, and grab() can render a hidden widget.
    TForm5 pen;
    EXPECT_EQ(pen.windowTitle(), "Stiftbreite");
    ExpectPlaced(pen, {285, 151},
        {{pen.stiftbreite, {6, 9, 107, 36}}, {pen.preview, {129, 17, 136, 104}}, {pen.BitBtn1, {8, 96, 105, 33}}});
    Keep(pen, "pen-width-dialog.png");

    TBildBildSize inset;
    EXPECT_EQ(inset.windowTitle(), "Größe Bild im Bild");
    ExpectPlaced(inset, {258, 119},
        {{inset.Edit1, {32, 16, 121, 24}}, {inset.Label1, {168, 16, 63, 16}}, {inset.Button1, {16, 64, 89, 33}},
            {inset.Button2, {144, 64, 89, 33}}});
    EXPECT_EQ(inset.Label1->text(), "Bildbreite");
    EXPECT_EQ(inset.Button1->text(), "&Ok");
    EXPECT_EQ(inset.Button2->text(), "&Abbruch");
    Keep(inset, "inset-size-dialog.png");

    TVorschau2 load;
    EXPECT_EQ(load.windowTitle(), "Bild laden ...");
    ExpectPlaced(load, {472, 242},
        {{load.DriveComboBox1, {8, 216, 121, 19}}, {load.DirectoryListBox1, {8, 8, 121, 194}},
            {load.FileListBox1, {136, 8, 113, 225}}, {load.Image1, {264, 16, 193, 144}},
            {load.BitBtn1, {264, 192, 89, 33}}, {load.BitBtn2, {368, 192, 89, 33}}});
    Keep(load, "load-dialog.png");
}

}  // namespace
