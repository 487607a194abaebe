/*
 * Drives the picture file dialog against a temporary folder of real bitmaps, mostly by calling its
 * click handlers directly. The tests follow one path: a folder is set or taken from
 * PictureFileName, a file is selected and previewed, then OK or Cancel ends the dialog.
 * PictureFileName is the shared state, read at creation and written by OK, so tests that depend on
 * a remembered file set it before constructing the dialog.
 */
#include "editor/Vorschau.h"

#include "FreshStart.h"
#include "TestPictures.h"
#include "core/Globals.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Compared with the whole list of shown messages, so a second warning would fail a test as surely
// as a missing one.
const ShownMessage Unreadable{"Fehler", "Bild konnte nicht gelesen werden!"};

// Keeps the rows in display order, so comparing the result checks sorting as well as filtering.
QStringList Listed(const TVorschau2& dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.FileListBox1->count(); ++i)
        names << dialog.FileListBox1->item(i)->text();
    return names;
}

class Vorschau : public FreshStartTest {
protected:
    // Each entry covers one listing case: UPPER.BMP an extension in capitals, .hidden.bmp and
    // picture.png names to be left out, and garbage.bmp a file that is listed by its name although
    // it cannot be decoded. The folder sub has to exist before a picture is saved into it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteBmp(Filled(20, 10, Qt::red), Path("a.bmp"));
        WriteBmp(Filled(30, 30, Qt::blue), Path("b.bmp"));
        WriteBmp(Filled(8, 8, Qt::green), Path("UPPER.BMP"));
        WriteBmp(Filled(8, 8, Qt::green), Path(".hidden.bmp"));
        WriteBmp(Filled(8, 8, Qt::green), Path("picture.png"));
        QFile garbage(Path("garbage.bmp"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("no bitmap at all");
        garbage.close();
        ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
        WriteBmp(Filled(5, 5, Qt::yellow), Path("sub/inner.bmp"));
    }

    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

TEST_F(Vorschau, CreationShowsTheRememberedFileInItsFolder)
{
    PictureFileName = Path("b.bmp");
    TVorschau2 dialog;
    EXPECT_EQ(dialog.Directory(), dir.path());
    // The order ignores case: by character code, 'U' (85) would come before 'a' (97) and put
    // UPPER.BMP first.
    EXPECT_EQ(Listed(dialog), (QStringList{"a.bmp", "b.bmp", "garbage.bmp", "UPPER.BMP"}));
    EXPECT_EQ(dialog.FileName(), Path("b.bmp"));
    EXPECT_TRUE(dir.path().startsWith(dialog.DriveComboBox1->currentText()));
    EXPECT_TRUE(dialogs.shown.empty()) << "creation loads no preview";
}

TEST_F(Vorschau, ActivationPreviewsTheSelection)
{
    PictureFileName = Path("a.bmp");
    TVorschau2 dialog;
    dialog.show();
    EXPECT_EQ(dialog.Image1->Picture(), Filled(20, 10, Qt::red));
    EXPECT_TRUE(dialogs.shown.empty());
    dialog.BitBtn2Click();
}

TEST_F(Vorschau, DeletedRememberedFileWarnsOnActivation)
{
    PictureFileName = Path("a.bmp");
    TVorschau2 dialog;
    // Removed between creation and showing, so the list still holds a name whose file is gone when
    // activation tries to load it.
    ASSERT_TRUE(QFile::remove(Path("a.bmp")));
    dialog.show();
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{Unreadable});
    EXPECT_FALSE(Listed(dialog).contains("a.bmp")) << "the list is brought up to date";
    EXPECT_EQ(dialog.FileName(), QString());
    dialog.BitBtn2Click();
}

TEST_F(Vorschau, UnreadablePreviewKeepsWhatWasShown)
{
    TVorschau2 dialog;
    dialog.SetDirectory(dir.path());
    ASSERT_TRUE(dialog.ClickFile("b.bmp"));
    // The click itself succeeds because the file is in the list; only loading the preview fails,
    // and the blue picture from b.bmp stays.
    ASSERT_TRUE(dialog.ClickFile("garbage.bmp"));
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{Unreadable});
    EXPECT_EQ(dialog.Image1->Picture(), Filled(30, 30, Qt::blue));
}

TEST_F(Vorschau, CancelAfterPreviewsLeavesPictureFileName)
{
    PictureFileName = Path("a.bmp");
    TVorschau2 dialog;
    dialog.show();
    ASSERT_TRUE(dialog.ClickFile("b.bmp"));
    ASSERT_TRUE(dialog.ClickFile("UPPER.BMP"));
    dialog.BitBtn2Click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(PictureFileName, Path("a.bmp"));
    // Closing swaps the preview for a 1 × 1 picture, while the list selection is kept.
    EXPECT_EQ(dialog.Image1->Picture().size(), QSize(1, 1));
    EXPECT_EQ(dialog.FileName(), Path("UPPER.BMP")) << "the selection stays for the next use";
}

TEST_F(Vorschau, OkTakesTheWholePathOrNothing)
{
    QString deep = dir.path();
    // Each round adds 26 characters while the number has one digit. From a 20-character start the
    // lengths are 46, 72, 98 and 124, so four folders pass the limit of 120.
    for (int i = 0; deep.size() <= 120; ++i)
        deep += QStringLiteral("/folder-with-a-long-name-%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    WriteBmp(Filled(4, 4, Qt::red), deep + "/far.bmp");

    TVorschau2 dialog;
    dialog.SetDirectory(deep);
    ASSERT_TRUE(dialog.ClickFile("far.bmp"));
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(PictureFileName, deep + "/far.bmp");
    EXPECT_GT(PictureFileName.size(), 80);

    // Row -1 clears the selection. OK still accepts then, and empties PictureFileName instead of
    // keeping the earlier path.
    dialog.FileListBox1->setCurrentRow(-1);
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(PictureFileName, QString());
}

TEST_F(Vorschau, DoubleClickOnThePreviewActsAsOk)
{
    TVorschau2 dialog;
    dialog.SetDirectory(dir.path());
    dialog.show();
    ASSERT_TRUE(dialog.ClickFile("b.bmp"));
    QTest::mouseDClick(dialog.Image1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(PictureFileName, Path("b.bmp"));
    EXPECT_EQ(dialog.Image1->Picture().size(), QSize(1, 1));
}

TEST_F(Vorschau, FolderListOpensFoldersAndFileListFollows)
{
    TVorschau2 dialog;
    dialog.SetDirectory(dir.path());
    // The current tree item is the open folder, its full path is stored under UserRole, and sub is
    // its single child.
    QTreeWidgetItem* current = dialog.DirectoryListBox1->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->data(0, Qt::UserRole).toString(), dir.path());
    ASSERT_EQ(current->childCount(), 1);
    // Emitting the signal takes the place of a user opening the item, without depending on screen
    // positions.
    emit dialog.DirectoryListBox1->itemActivated(current->child(0), 0);
    EXPECT_EQ(dialog.Directory(), Path("sub"));
    EXPECT_EQ(Listed(dialog), QStringList{"inner.bmp"});
    // The chain above leads back up.
    QTreeWidgetItem* up = dialog.DirectoryListBox1->currentItem()->parent();
    ASSERT_TRUE(up);
    emit dialog.DirectoryListBox1->itemActivated(up, 0);
    EXPECT_EQ(dialog.Directory(), dir.path());
}

TEST_F(Vorschau, ModalUseReturnsOkAndTheFile)
{
    Vorschau2 = nullptr;
    CreateVorschau2(nullptr);
    Vorschau2->SetDirectory(dir.path());
    // Queued before ChoosePictureFile, which blocks in the modal dialog until this callback
    // presses OK.
    QTimer::singleShot(0, [] {
        Vorschau2->ClickFile("a.bmp");
        Vorschau2->BitBtn1Click();
    });
    EXPECT_TRUE(ChoosePictureFile());
    EXPECT_EQ(PictureFileName, Path("a.bmp"));
    // The second run cancels, so the name chosen in the first run must survive.
    QTimer::singleShot(0, [] { Vorschau2->BitBtn2Click(); });
    EXPECT_FALSE(ChoosePictureFile());
    EXPECT_EQ(PictureFileName, Path("a.bmp"));
    delete Vorschau2;
}

}  // namespace
