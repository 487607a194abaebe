/*
 * Checks that an open text or inset edit is cleared away completely when its window closes or the
 * transmission in that window stops. StartText and StartInset first enter the window in EditWindow
 * and then send it the message that opens the edit. ExpectNoEditLeft afterwards looks at the state
 * all windows share. Both tests run once for each kind of edit and deliver deferred deletions by
 * hand, because no event loop is running.
 */
#include "MemorySerialPort.h"
#include "PictureWindowFixture.h"
#include "transfer/CommandMessages.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class AbruptEndTest : public PictureWindowTest {
protected:
    void StartText(TScanDraw& w)
    {
        ShadowTextOn = true;
        EditWindow = &w;
        SendPictureMessage(&w, Msg::TextEntry);
        // The click sets the place for the text; the keys then go to the open entry.
        Click(w, Qt::LeftButton, 20, 20);
        Type(w, "73");
    }
    void StartInset(TScanDraw& w)
    {
        QGuiApplication::clipboard()->setImage(Pattern(64, 48, qRgb(0, 0, 250)));
        EditWindow = &w;
        SendPictureMessage(&w, Msg::Inset, Param::FromClipboard);
    }

    void ExpectNoEditLeft()
    {
        EXPECT_EQ(EditWindow, nullptr);
        EXPECT_FALSE(WorkCopy.has_value());
        EXPECT_EQ(EditMode, EditModeNone);
        EXPECT_TRUE(main.textCommandsEnabled);
    }
};

TEST_F(AbruptEndTest, ClosingTheWindowEndsItsEdit)
{
    for (bool text : {true, false}) {
        TScanDraw& stays = OpenWindow();
        QPointer<TScanDraw> w = &OpenWindow();
        text ? StartText(*w) : StartInset(*w);
        ASSERT_NE(w->OpenEdit, nullptr);
        ASSERT_TRUE(w->close());
        // close() leaves the deletion to a deferred event, and the QPointer turns null once that
        // has been delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        ExpectNoEditLeft();
        // The other window takes the next edit.
        text ? StartText(stays) : StartInset(stays);
        EXPECT_EQ(EditWindow, &stays);
        stays.EndOpenEdit();
        stays.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AbruptEndTest, TheEndOfATransmissionEndsTheEditOfItsWindow)
{
    for (bool text : {true, false}) {
        InstallMemoryLink();
        TScanDraw& w = OpenWindow();
        w.Picture = Pattern(341, 256, qRgb(40, 40, 40));
        // QImage copies on write, so this keeps the old pixels while the edit changes w.Picture.
        const QImage sent = w.Picture;
        SendPictureMessage(&w, Msg::Transmit, Param::Start);
        ASSERT_EQ(TransmitWindow, &w);
        text ? StartText(w) : StartInset(w);
        ASSERT_TRUE(w.TextEntryOpen);
        SendPictureMessage(&w, Msg::Transmit, Param::Stop);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.OpenEdit, nullptr);
        EXPECT_FALSE(w.TextEntryOpen);
        EXPECT_FALSE(w.CaretExists());
        EXPECT_FALSE(w.InsetSource.has_value());
        EXPECT_FALSE(w.InsetScaled.has_value());
        EXPECT_EQ(w.windowTitle(), w.Title);
        EXPECT_EQ(w.Picture, sent);  // the picture as it was before the transmission
        EXPECT_EQ(w.PaintBox1->cursor().shape(), Qt::ArrowCursor);
        ExpectNoEditLeft();
        // Mouse and keys reach no edit any more.
        const QImage after = w.Picture;
        Click(w, Qt::LeftButton, 30, 30);
        Type(w, "x");
        EXPECT_EQ(w.Picture, after);
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Releases the link, as the next round installs its own.
        CommId.reset();
    }
}

}  // namespace
