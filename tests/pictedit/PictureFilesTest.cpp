/*
 * Covers the ways a picture enters and leaves a picture window: loading a file, the clipboard,
 * saving and the exchange with the editor. Loaded and pasted pictures are scaled into a frame of
 * 341 x 256, and what they don't cover keeps the old picture. Most tests send the window a message
 * and then look at w.Picture, the caption, the drawn surface or the requests recorded by the
 * fixture. File names and the editor's result travel through the globals PictureFileName,
 * SaveFileName and WorkCopy, which have to be set before the call that uses them.
 */
#include "pictedit/PictureFiles.h"
#include "PictureWindowFixture.h"
#include "core/BitmapFiles.h"
#include "transfer/CommandMessages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class PictureFilesTest : public PictureWindowTest {
protected:
    void SetUp() override
    {
        PictureWindowTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    QString File(const QString& name, const QImage& picture)
    {
        const QString path = folder.filePath(name);
        // The name may contain folders, which save does not create by itself.
        EXPECT_TRUE(folder.mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(picture.save(path, "BMP"));
        return path;
    }

    // Whether the rectangle of the picture holds the source stretched onto it
    // and every pixel outside it still holds the old picture.
    static void ExpectFitted(const QImage& picture, const QImage& old, const QImage& source, QRect placed)
    {
        // The comparison is exact for the whole picture, so it fails on a wrong position, on a
        // different way of scaling and on a border that was cleared.
        QImage expected = old;
        QImage scaled(placed.size(), QImage::Format_RGB32);
        raster::StretchCopy(source, scaled);
        QPainter painter(&expected);
        painter.drawImage(placed.topLeft(), scaled);
        painter.end();
        EXPECT_EQ(picture, expected) << "placed at " << placed.x() << "," << placed.y() << " " << placed.width()
                                     << " x " << placed.height();
    }

    QTemporaryDir dir;
    QDir folder{dir.path()};
    const QImage received = Pattern(341, 256, qRgb(120, 30, 60));
};

// One case of fitting: the size of the file's picture, the value for Format4x3 and the rectangle
// expected in picture pixels.
struct Fit {
    QSize source;
    bool format4x3;
    QRect placed;
};

TEST_F(PictureFilesTest, LoadedPicturesAreFittedIntoTheFrame)
{
    // Without Format4x3 the aspect is kept and the rest is split evenly, with fractions dropped.
    // 100 x 200 becomes 128 x 256 at x = (341 - 128) / 2 = 106, and 400 x 100 becomes 341 x 85 at
    // y = (256 - 85) / 2 = 85. With Format4x3 the source fills the frame even if that distorts it.
    const Fit cases[] = {
        {{640, 480}, false, {0, 0, 341, 256}},
        {{256, 256}, false, {42, 0, 256, 256}},
        {{100, 200}, false, {106, 0, 128, 256}},
        {{320, 256}, false, {10, 0, 320, 256}},  // fitted inside the frame, never taller
        {{400, 100}, false, {0, 85, 341, 85}},
        {{100, 200}, true, {0, 0, 341, 256}},
        {{320, 256}, true, {0, 0, 341, 256}},
    };
    for (const Fit& c : cases) {
        Format4x3 = c.format4x3;
        TScanDraw& w = OpenWindow();
        // A known old picture is needed to tell whether the uncovered border was left alone.
        w.Picture = received;
        const QImage source = Pattern(c.source.width(), c.source.height(), qRgb(0, 200, 100));
        PictureFileName = File("bild.bmp", source);
        LoadPictureFile(w);
        ExpectFitted(w.Picture, received, source, c.placed);
    }
}

TEST_F(PictureFilesTest, ALoadedPictureShowsWithTheFileNameAsCaption)
{
    TScanDraw& w = OpenWindow(200);
    const QImage source = Pattern(640, 480, qRgb(0, 50, 250));
    // A whole path far longer than 80 characters.
    PictureFileName = File("ein/recht/langer/ordnername/fuer/bilder/aus/dem/letzten/contest/Bild 1.bmp", source);
    ASSERT_GT(PictureFileName.size(), 80);
    LoadPictureFile(w);
    EXPECT_EQ(w.windowTitle(), "Bild 1.bmp");
    EXPECT_TRUE(dialogs.shown.empty());
    // The surface is expected to be scaled from the fitted w.Picture and not directly from the
    // larger source, which would give other pixels.
    QImage shown(512, 384, QImage::Format_RGB32);
    raster::StretchCopy(w.Picture, shown);
    EXPECT_EQ(w.Surface(), shown);
    EXPECT_EQ(w.PaintBox1->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PictureFilesTest, AGarbageBitmapLeavesThePictureAsItWas)
{
    TScanDraw& w = OpenWindow();
    w.Picture = received;
    PictureFileName = folder.filePath("kaputt.bmp");
    QFile file(PictureFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the signature is right; the header fields after it are filled with one repeated byte
    // and make no usable bitmap.
    file.write(QByteArray("BM") + QByteArray(200, '\x5a'));
    file.close();
    LoadPictureFile(w);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{"Problem", "Bild konnte nicht gelesen werden!"}}));
    EXPECT_EQ(w.Picture, received);
    // The caption changes to the new name even though reading failed and the old picture stays.
    EXPECT_EQ(w.windowTitle(), "kaputt.bmp");
}

TEST_F(PictureFilesTest, PasteLeavesTheOldPictureAroundASmallOne)
{
    TScanDraw& w = OpenWindow();
    w.Picture = received;
    const QImage small = Pattern(100, 200, qRgb(255, 255, 0));
    QGuiApplication::clipboard()->setImage(small);
    SendPictureMessage(&w, Msg::Paste);
    // The same rectangle as for a loaded file of 100 x 200, so pasting follows the same fitting.
    ExpectFitted(w.Picture, received, small, {106, 0, 128, 256});
    QImage shown(341, 256, QImage::Format_RGB32);
    raster::StretchCopy(w.Picture, shown);
    EXPECT_EQ(w.Surface(), shown);
}

TEST_F(PictureFilesTest, PasteWithoutAPictureDoesNothing)
{
    TScanDraw& w = OpenWindow();
    w.Picture = received;
    QGuiApplication::clipboard()->setText("kein Bild");
    SendPictureMessage(&w, Msg::Paste);
    EXPECT_EQ(w.Picture, received);
}

TEST_F(PictureFilesTest, ClipboardPicturesLoseTheirAlpha)
{
    QImage translucent(20, 10, QImage::Format_ARGB32);
    // Opaque on purpose: dropping the alpha must then leave the colour exactly as it was, while
    // the format still has to change.
    translucent.fill(qRgba(10, 20, 30, 255));
    QGuiApplication::clipboard()->setImage(translucent);
    ASSERT_TRUE(ClipboardHoldsPicture());
    const std::optional<QImage> picture = ClipboardPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->format(), QImage::Format_RGB32);
    EXPECT_EQ(picture->pixel(3, 3), qRgb(10, 20, 30));
}

TEST_F(PictureFilesTest, CopyPutsThePictureOnTheClipboard)
{
    TScanDraw& w = OpenWindow();
    w.Picture = received;
    SendPictureMessage(&w, Msg::Copy);
    EXPECT_EQ(ClipboardPicture(), std::optional<QImage>(received));
    EXPECT_EQ(w.Picture, received);
}

TEST_F(PictureFilesTest, SaveWritesTheWholePathAndOffersItAgain)
{
    TScanDraw& w = OpenWindow();
    TScanDraw& other = OpenWindow();
    w.Picture = received;
    const QString path = folder.filePath("ein/recht/langer/ordnername/fuer/gespeicherte/bilder/vom/sonntag/qso.bmp");
    ASSERT_TRUE(folder.mkpath(QFileInfo(path).path()));
    // One answer for each of the three requests below, in order. An empty answer cancels the
    // dialog, so only the first request writes a file and the others just reveal the path that is
    // offered.
    dialogs.saveAnswers = {path, std::nullopt, std::nullopt};
    SendPictureMessage(&w, Msg::Save);
    SendPictureMessage(&w, Msg::Save);
    SendPictureMessage(&other, Msg::Save);
    ASSERT_EQ(dialogs.saveRequests.size(), 3u);
    EXPECT_EQ(dialogs.saveRequests[0].title, "Speichern unter.....");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "bmp");
    EXPECT_TRUE(dialogs.saveRequests[0].filter.contains("*.bmp"));
    EXPECT_EQ(dialogs.saveRequests[0].initialPath, "");
    EXPECT_EQ(dialogs.saveRequests[1].initialPath, path);  // the name chosen in this window
    EXPECT_EQ(dialogs.saveRequests[2].initialPath, "");    // each window has its own
    EXPECT_EQ(SaveFileName, path);
    EXPECT_EQ(bitmapfile::Read(path), std::optional<QImage>(received));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw header is read because the picture from bitmapfile::Read does not tell the depth
    // stored on disk.
    const QByteArray header = file.read(30);
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24u);  // bits per pixel
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PictureFilesTest, ACancelledSaveWritesNothing)
{
    TScanDraw& w = OpenWindow();
    SaveFileName = "vorher.bmp";
    dialogs.saveAnswers = {std::nullopt};
    SendPictureMessage(&w, Msg::Save);
    EXPECT_EQ(SaveFileName, "vorher.bmp");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(PictureFilesTest, AFailedSaveIsReported)
{
    TScanDraw& w = OpenWindow();
    // The folder is never created, so the path can be chosen but not written.
    dialogs.saveAnswers = {folder.filePath("fehlt/qso.bmp")};
    SendPictureMessage(&w, Msg::Save);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Problem");
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Bild konnte nicht gespeichert werden!"));
    EXPECT_FALSE(QFile::exists(folder.filePath("fehlt/qso.bmp")));
}

TEST_F(PictureFilesTest, TheEditorWorksOnACopyOfThePicture)
{
    TScanDraw& w = OpenWindow();
    w.Picture = received;
    EditedPictureWindow = &w;
    SendPictureMessage(EditedPictureWindow, Msg::OpenEditor);
    // The outer optional tells whether the editor was opened at all, the inner one holds the
    // picture it was given.
    ASSERT_TRUE(main.editorShownWith.has_value());
    EXPECT_EQ(*main.editorShownWith, std::optional<QImage>(received));
}

TEST_F(PictureFilesTest, TwoAcceptedEditorResultsMarkTheCaptionTwice)
{
    TScanDraw& w = OpenWindow();
    const QString caption = w.windowTitle();
    const QImage edited = Pattern(341, 256, qRgb(0, 90, 0));
    for (int i = 0; i < 2; ++i) {
        // Taking the result empties WorkCopy, so it has to be filled again for the second round.
        // It must also stay filled until the queued message runs.
        WorkCopy = edited;
        SendPictureMessage(&w, Msg::EditorResult);
        EXPECT_TRUE(WorkCopy.has_value());  // queued: taken from the event loop
        QCoreApplication::processEvents();
        EXPECT_FALSE(WorkCopy.has_value());
    }
    EXPECT_EQ(w.Picture, edited);
    EXPECT_EQ(w.windowTitle(), caption + " * *");
    QImage shown(341, 256, QImage::Format_RGB32);
    raster::StretchCopy(edited, shown);
    EXPECT_EQ(w.Surface(), shown);
}

TEST_F(PictureFilesTest, AnEditorResultWithoutAWorkCopyChangesNothing)
{
    TScanDraw& w = OpenWindow();
    w.Picture = received;
    const QString caption = w.windowTitle();
    // Called directly, without the queue, while WorkCopy is empty: neither the picture nor the
    // mark in the caption may change.
    TakeEditorResult(w);
    EXPECT_EQ(w.Picture, received);
    EXPECT_EQ(w.windowTitle(), caption);
}

}  // namespace
