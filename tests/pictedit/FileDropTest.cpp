/*
 * Drops files onto a picture window and checks where they end up. A single bitmap opens in a new
 * window or, when dropped near the top left corner, starts an inset, while an unsuitable drop ends
 * in a message. The tests write bitmaps to a temporary folder, send the drop to PaintBox1 and then
 * run the event loop, because the reaction is put off until the drop is over. The outcome is read
 * from shared globals such as PictureFileName and HookOwner and from what the fixture's dialogs
 * and main recorded.
 */
#include "MemorySerialPort.h"
#include "PictureWindowFixture.h"
#include "pictedit/InsetPlacement.h"
#include "transfer/CommandMessages.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class FileDropTest : public PictureWindowTest {
protected:
    QString File(const QString& name)
    {
        // The content is a bitmap whatever the name says, so a refusal can only come from the name
        // or the number of files.
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(Pattern(64, 48, qRgb(0, 0, 255)).save(path, "BMP"));
        return path;
    }

    // Files dragged from a file manager and dropped at the client point.
    static void Drop(TScanDraw& w, const QStringList& files, QPoint at)
    {
        // Both events merely point to data, which is gone when Drop returns. Work put off to the
        // event loop must use a file list taken during the drop.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls.push_back(QUrl::fromLocalFile(f));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.PaintBox1, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.PaintBox1, &drop);
    }

    QTemporaryDir dir;
};

TEST_F(FileDropTest, OnlyOneBitmapFileIsTaken)
{
    const struct {
        QStringList names;
        QString message;
    } cases[] = {
        {{"BILD.bmp"}, ""},
        {{"bild.bmpx"}, "Nur Bitmapbilder!"},
        {{"bild"}, "Nur Bitmapbilder!"},
        {{"bild.bm"}, "Nur Bitmapbilder!"},
        {{"eins.bmp", "zwei.bmp"}, "Nur eine Datei droppen!"},
    };
    TScanDraw& w = OpenWindow();
    for (const auto& c : cases) {
        QStringList files;
        for (const QString& name : c.names)
            files.push_back(File(name));
        // Set again in each round, because an accepted file overwrites it and a refused one must
        // leave it standing.
        PictureFileName = "vorher.bmp";
        dialogs.shown.clear();
        main.newWindowFiles.clear();
        Drop(w, files, {200, 200});
        EXPECT_TRUE(dialogs.shown.empty());  // nothing shows while the drop is under way
        QCoreApplication::processEvents();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_EQ(main.newWindowFiles, QStringList{files.front()});
            EXPECT_EQ(PictureFileName, files.front());
        } else {
            EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{"Pelmar16", c.message}}))
                << c.names.join(' ').toStdString();
            EXPECT_TRUE(main.newWindowFiles.isEmpty());
            EXPECT_EQ(PictureFileName, "vorher.bmp");
        }
        EXPECT_EQ(w.OpenEdit, nullptr);
    }
}

TEST_F(FileDropTest, TheCornerDropStartsAnInsetOfTheWindowActivatedLast)
{
    TScanDraw& first = OpenWindow(200);
    TScanDraw& last = OpenWindow(200);
    ASSERT_EQ(HookOwner, &last);
    const QString path = File("ecke.bmp");
    // At this window size 74 still counts as the corner, while x = 75 in the next test does not.
    // The event goes to first, but the inset starts in the window that is HookOwner.
    Drop(first, {path}, {74, 74});
    QCoreApplication::processEvents();
    EXPECT_EQ(first.OpenEdit, nullptr);
    ASSERT_NE(dynamic_cast<InsetPlacement*>(last.OpenEdit.get()), nullptr);
    EXPECT_EQ(EditWindow, &last);
    EXPECT_EQ(PictureFileName, path);
    EXPECT_TRUE(main.newWindowFiles.isEmpty());
}

TEST_F(FileDropTest, BesideTheCornerTheFileOpensInANewWindow)
{
    TScanDraw& w = OpenWindow(200);
    const QString path = File("daneben.bmp");
    Drop(w, {path}, {75, 10});
    QCoreApplication::processEvents();
    EXPECT_EQ(w.OpenEdit, nullptr);
    EXPECT_EQ(main.newWindowFiles, QStringList{path});
}

TEST_F(FileDropTest, ACornerDropOntoTheReceivingWindowOpensANewWindow)
{
    InstallMemoryLink();
    TScanDraw& w = OpenWindow();
    SendPictureMessage(&w, Msg::Receive, Param::Start);
    ASSERT_EQ(TransferWindow, &w);
    ASSERT_EQ(HookOwner, &w);
    const QString path = File("rx.bmp");
    // The window is HookOwner and TransferWindow at once, so the file must not start an inset in
    // the picture being received.
    Drop(w, {path}, {10, 10});
    QCoreApplication::processEvents();
    EXPECT_EQ(w.OpenEdit, nullptr);
    EXPECT_EQ(main.newWindowFiles, QStringList{path});
    SendPictureMessage(&w, Msg::Receive, Param::Stop);
    CommId.reset();
}

}  // namespace
