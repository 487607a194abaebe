/*
 * Covers loading a picture from a file, saving it, and the question about unsaved changes that
 * comes before a load. Yes/no and save answers are queued in `dialogs` in advance, while the load
 * dialog is worked by a timer that NextLoadDialog sets. A test therefore prepares its answers
 * first, then calls Laden1Click or Sichern1Click, and afterwards compares the picture,
 * EditorModified and the recorded messages.
 */
#include "EditorFixture.h"
#include "TestPictures.h"

#include "editor/Vorschau.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Laden1Click asks this while the picture has unsaved changes. After No it goes on to the load
// dialog without saving.
const ShownMessage SaveQuestion{"Frage", "Möchten Sie die Änderungen speichern?"};

class Files : public EditorTest {
protected:
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Answers the next load dialog: OK on the named file, or Cancel for none.
    void NextLoadDialog(const QString& name)
    {
        // The timer needs an event loop to fire, and the load dialog provides one. If the flag is
        // still false after Laden1Click, no dialog came up.
        loadDialogShown = false;
        // The name is captured by copy, because this function has long returned when the lambda
        // runs. Vorschau2 is read at that moment too, as SetUp deleted the earlier dialog.
        QTimer::singleShot(0, [this, name] {
            loadDialogShown = true;
            if (name.isEmpty()) {
                Vorschau2->BitBtn2Click();
                return;
            }
            Vorschau2->SetDirectory(dir.path());
            Vorschau2->ClickFile(name);
            Vorschau2->BitBtn1Click();
        });
    }

    // Deletes itself and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
    bool loadDialogShown = false;
};

TEST_F(Files, LoadKeepsTheAspectAndTheOldPictureAround)
{
    struct Case {
        QSize file;
        bool format4x3;
        QRect drawn;
    };
    // The file is fitted into 341 × 256 and centred: 200 × 200 grows to 256 × 256 and starts at
    // column (341 − 256) / 2 = 42.
    const Case cases[] = {
        {{640, 480}, false, {0, 0, 341, 256}},
        {{200, 200}, false, {42, 0, 256, 256}},
        {{200, 200}, true, {42, 0, 256, 256}},  // Format4x3 is not consulted here
        {{320, 256}, false, {10, 0, 320, 256}},
    };
    for (const Case& c : cases) {
        Format4x3 = c.format4x3;
        WriteBmp(Filled(c.file.width(), c.file.height(), Qt::blue), Path("load.bmp"));
        // Green must survive beside the loaded picture. Pasting from the clipboard differs here:
        // it turns the rest white.
        const QImage old = Filled(341, 256, Qt::green);
        Open(old);
        NextLoadDialog("load.bmp");
        editor->Laden1Click();
        EXPECT_TRUE(loadDialogShown);
        EXPECT_EQ(CountColor(Bitmap(), QColor(Qt::blue)), c.drawn.width() * c.drawn.height()) << c.file.width();
        EXPECT_EQ(Bitmap().pixelColor(c.drawn.topLeft()), QColor(Qt::blue));
        EXPECT_EQ(Bitmap().pixelColor(c.drawn.bottomRight()), QColor(Qt::blue));
        EXPECT_EQ(CountColor(Bitmap(), QColor(Qt::green)), 341 * 256 - c.drawn.width() * c.drawn.height());
        EXPECT_EQ(Screen(), Bitmap());
        EXPECT_FALSE(editor->EditorModified);
        EXPECT_EQ(*WorkCopy, old) << "loading takes no undo point";
        editor->BitBtn2Click();
    }
}

TEST_F(Files, UnreadableFileChangesNothing)
{
    QFile garbage(Path("garbage.bmp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    Open(NewPicture());
    Click(Qt::LeftButton, QPoint(3, 3));
    const QImage drawn = Bitmap();
    // The click above left an unsaved change, so the save question comes first and gets a No. The
    // read error is then the last message.
    dialogs.yesNoAnswers = {false};
    NextLoadDialog("garbage.bmp");
    editor->Laden1Click();
    EXPECT_EQ(dialogs.shown.back(), (ShownMessage{"Fehler", "Bild konnte nicht gelesen werden!"}));
    EXPECT_EQ(Bitmap(), drawn);
    EXPECT_TRUE(editor->EditorModified);
}

TEST_F(Files, CancelledSaveStillShowsTheLoadDialog)
{
    Open(NewPicture());
    Click(Qt::LeftButton, QPoint(3, 3));
    // Yes to saving, after which the save dialog itself is cancelled by nullopt. Nothing is
    // written, the picture stays modified, and loading goes on all the same.
    dialogs.yesNoAnswers = {true};
    dialogs.saveAnswers = {std::nullopt};
    NextLoadDialog(QString());
    editor->Laden1Click();
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{SaveQuestion});
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title, "Bild sichern unter ...");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "bmp");
    EXPECT_TRUE(loadDialogShown);
    EXPECT_TRUE(editor->EditorModified);
}

TEST_F(Files, ModifiedSurvivesHandingBackAndReopening)
{
    Open(NewPicture());
    Click(Qt::LeftButton, QPoint(3, 3));
    // Hands the picture back through WorkCopy. That the question still appears after reopening
    // shows that neither step clears EditorModified.
    editor->BitBtn1Click();
    Open(*WorkCopy);
    dialogs.yesNoAnswers = {false};
    NextLoadDialog(QString());
    editor->Laden1Click();
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{SaveQuestion});
    EXPECT_TRUE(loadDialogShown);
}

TEST_F(Files, SaveWritesTheWorkingPictureWithoutAFloatingInset)
{
    // Builds a path of more than 100 characters, so a name cut short on its way would differ from
    // the target.
    QString deep = dir.path();
    while (deep.size() <= 100)
        deep += "/a-rather-long-folder-name";
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString target = deep + "/saved.bmp";
    QImage picture = Filled(341, 256, Qt::green);
    // A marked far corner makes a flipped or cropped file differ from the expected picture.
    picture.setPixelColor(340, 255, Qt::red);
    Open(picture);
    Click(Qt::LeftButton, QPoint(0, 0));
    QGuiApplication::clipboard()->setImage(Filled(64, 48, Qt::blue));
    editor->Einfgen1Click();

    dialogs.saveAnswers = {target, target};
    editor->Sichern1Click();
    EXPECT_EQ(SaveFileName, target) << "the whole path";
    EXPECT_FALSE(editor->EditorModified);
    QImage expected = picture;
    // The dot drawn at (0, 0) lies underneath the inset, yet the file must show its white there
    // and no blue anywhere.
    expected.setPixelColor(0, 0, White);
    EXPECT_EQ(QImage(target, "BMP").convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_TRUE(editor->EditorInsetFloating);
    editor->Sichern1Click();
    EXPECT_EQ(dialogs.saveRequests.back().initialPath, target) << "the dialog offers its last name";
}

TEST_F(Files, FailedSaveReportsAndStaysModified)
{
    Open(NewPicture());
    Click(Qt::LeftButton, QPoint(0, 0));
    // The folders in this path do not exist, so the file cannot be written.
    dialogs.saveAnswers = {Path("missing/folder/x.bmp")};
    editor->Sichern1Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Fehler");
    EXPECT_FALSE(dialogs.shown[0].text.isEmpty());
    EXPECT_TRUE(editor->EditorModified);
}

}  // namespace
