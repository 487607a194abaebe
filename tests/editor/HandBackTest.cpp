// The editor opened from a picture window by message 1229 and its result
// handed back by the queued message 1237.
#include "BareMainWindow.h"
#include "FreshStart.h"
#include "TestPictures.h"
#include "core/Globals.h"
#include "editor/Editor.h"

#include "pictedit/PictureEditing.h"
#include "transfer/CommandMessages.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window's side as far as the editor needs it: the modal editor.
class EditorMainWindow : public BareMainWindow {
public:
    // Stands in for the main window's reaction to the open request. ShowPictureEditor runs
    // modally, so control comes back here once the editor has closed.
    void SpeedButton1Click() override { ShowPictureEditor(); }
};

// Each test starts with a green picture window that is registered as EditedPictureWindow and with
// no editor, edits through EditWith, then delivers posted events to see what reaches the window.
class HandBack : public FreshStartTest {
protected:
    void SetUp() override
    {
        SetMainWindowLink(&main);
        RegisterPictureEditing();
        delete Form1;
        main.area.resize(800, 600);
        main.area.show();
        window = TScanDraw::Create();
        ASSERT_TRUE(window);
        window->Picture.fill(Qt::green);
        caption = window->windowTitle();
        EditedPictureWindow = window;
    }
    void TearDown() override
    {
        delete Form1;
        delete window;
        // The fixture owns main, which is destroyed after TearDown, so the link is cleared first
        // and cannot dangle.
        SetMainWindowLink(nullptr);
    }
    // Opens the editor on the window as the main window does; `inside` runs
    // while it is shown modally.
    void EditWith(std::function<void(TForm1&)> inside)
    {
        // The timer must be queued before the message, because sending it blocks in the editor's
        // modal loop, and that loop is what fires the timer. Form1 is read only at that moment, so
        // it may still be missing when EditWith is called. The callback has to close the editor,
        // or the send would not return.
        QTimer::singleShot(0, [inside] { inside(*Form1); });
        SendPictureMessage(EditedPictureWindow, Msg::OpenEditor);
    }

    EditorMainWindow main;
    QPointer<TScanDraw> window;
    QString caption;
};

TEST_F(HandBack, AcceptedEditComesBackWithAStar)
{
    EditWith([](TForm1& editor) {
        editor.blattMouseDown(Qt::LeftButton, QPoint(5, 5));
        editor.blattMouseUp(Qt::LeftButton, QPoint(5, 5));
        editor.BitBtn1Click();
    });
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(window->Picture.pixelColor(5, 5), QColor(Qt::green)) << "1237 is posted, not sent";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->Picture.pixelColor(5, 5), QColor(Qt::white));
    // The picture has 341 × 256 = 87296 pixels; one click turns one of them white and leaves 87295
    // green.
    EXPECT_EQ(CountColor(window->Picture, QColor(Qt::green)), 341 * 256 - 1);
    EXPECT_EQ(window->windowTitle(), caption + " *");
    EXPECT_FALSE(WorkCopy);

    // Accepting without drawing still counts as an edit, and the star is appended to the current
    // title rather than set once.
    EditWith([](TForm1& editor) { editor.BitBtn1Click(); });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->windowTitle(), caption + " * *");
}

TEST_F(HandBack, CancelLeavesThePictureAlone)
{
    EditWith([](TForm1& editor) {
        editor.blattMouseDown(Qt::LeftButton, QPoint(5, 5));
        editor.blattMouseUp(Qt::LeftButton, QPoint(5, 5));
        editor.BitBtn2Click();
    });
    // Any posted result would be delivered here, so the checks below show that cancelling queued
    // no change.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(CountColor(window->Picture, QColor(Qt::green)), 341 * 256);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_FALSE(WorkCopy);
}

TEST_F(HandBack, ClipboardChangesReachTheEditorOnceItWasOpened)
{
    // Creating the form does not set EditorWindow; the first opening does, and closing leaves it
    // set.
    CreateForm1(nullptr);
    QGuiApplication::clipboard()->clear();
    SendEditorMessage(EditorWindow, Msg::ClipboardChanged);
    EXPECT_FALSE(EditorWindow) << "nothing receives 1239 before the first opening";
    EditWith([](TForm1& editor) { editor.BitBtn2Click(); });
    ASSERT_EQ(EditorWindow, Form1);
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled());
    QGuiApplication::clipboard()->setImage(Filled(10, 10, Qt::red));
    SendEditorMessage(EditorWindow, Msg::ClipboardChanged);
    EXPECT_TRUE(Form1->SpeedButton1->isEnabled()) << "the hidden editor keeps its preview current";
    EXPECT_TRUE(Form1->SpeedButton6->isEnabled());
}

}  // namespace
