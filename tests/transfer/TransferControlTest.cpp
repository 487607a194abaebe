// Transfer control: what reaches the wire when receptions start, stop and
// end, the hand-over to the next window, the watchdog, closing a window that
// transfers.
#include "TransferFixture.h"
#include "WireLines.h"

namespace {

// Builds a picture start followed by Martin 1 lines, which the tests feed to receiving windows to
// bring a transfer to a chosen point. They then look at the bytes written to the port, the global
// transfer state, the window roles and the captions. Starting a reception writes 0xFF 0x01 and
// stopping it 0xFF 0x02, so the written bytes show the order of the steps. Tests usually empty the
// port's record just before the step they check.
QByteArray Picture(int firstLine = 0, int count = 256)
{
    QByteArray bytes = Bytes({0xFF});
    for (int line = firstLine; line < firstLine + count; ++line)
        bytes += ReceivedLine(Martin1Layout, line) + Bytes({0x01});
    return bytes;
}

class TransferControl : public TransferTest {
protected:
    // Leaves the start bytes in the port's record; a test that compares later output has to take
    // them out first.
    TScanDraw& ReceivingWindow()
    {
        TScanDraw& window = OpenWindow();
        SendPictureMessage(&window, Msg::Receive, Param::Start);
        return window;
    }
};

TEST_F(TransferControl, StartReceiveDropsWaitingBytesAndSendsRxStart)
{
    // These bytes arrive before the start and must not become part of the new picture.
    port->feed(Bytes({0x10, 0x12}));
    TScanDraw& w = ReceivingWindow();
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x01}));
    EXPECT_EQ(TransferState, StateReceiving);
    EXPECT_EQ(w.Role, RoleReceiving);
    EXPECT_EQ(TransferWindow, &w);
    EXPECT_EQ(ReceiveWindow, &w);
    EXPECT_TRUE(w.ModeTimer1.isActive());
    EXPECT_EQ(w.ModeTimer1.interval(), 50);
    EXPECT_EQ(w.windowTitle(), "Bild #1 Empfang");
    EXPECT_TRUE(ShadowPicture);
}

TEST_F(TransferControl, CompletePictureWithMultiWindowGoesOnInANewWindow)
{
    TScanDraw& first = ReceivingWindow();
    port->takeWritten();
    // Bytes of the next picture already wait behind the last line.
    Receive(first, Picture() + Bytes({0xFF}) + ReceivedLine(Martin1Layout, 77) + Bytes({0x01}));

    // A complete picture writes the stop pair twice and then the start pair for the next
    // reception.
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x01}));
    ASSERT_TRUE(ReceiveWindow);
    TScanDraw& next = *ReceiveWindow;
    EXPECT_NE(&next, &first);
    EXPECT_EQ(TransferWindow, &next);
    EXPECT_EQ(first.windowTitle(), "Bild #1 14:05");
    EXPECT_EQ(first.Title, "Bild #1");
    EXPECT_EQ(next.windowTitle(), "Bild #2 Empfang");
    EXPECT_EQ(first.Role, RoleIdle);
    EXPECT_FALSE(first.ModeTimer1.isActive());
    EXPECT_EQ(next.Role, RoleReceiving);
    EXPECT_TRUE(next.ModeTimer1.isActive());
    EXPECT_EQ(TransferState, StateReceiving);
    EXPECT_FALSE(NextWindowReceives);
    ASSERT_TRUE(ShadowPicture);
    // The next reception begins with an empty shadow, so an undo cannot bring back rows of the
    // finished picture.
    EXPECT_EQ(*ShadowPicture, NewPicture());

    // The finished picture is whole; the waiting bytes are the new window's.
    for (int x = 0; x < 341; x += 17)
        EXPECT_EQ(first.Picture.pixel(x, 0), ReceivedPixel(Martin1Layout, x, 0));
    EXPECT_EQ(first.Picture.pixel(5, 255), ReceivedPixel(Martin1Layout, 5, 255));
    // The first window's tick stopped reading at the end of its picture, although more bytes were
    // waiting in the same feed.
    EXPECT_GT(port->waiting(), 0u);
    // The finished window is idle, so its tick must leave the waiting bytes for the next window.
    first.TransferTick();
    EXPECT_GT(port->waiting(), 0u);
    next.TransferTick();
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(next.Picture.pixel(9, 0), ReceivedPixel(Martin1Layout, 9, 77));
    EXPECT_EQ(first.Picture.pixel(9, 0), ReceivedPixel(Martin1Layout, 9, 0));
}

TEST_F(TransferControl, CompletePictureWithoutMultiWindowStaysInTheSameWindow)
{
    MultiWindow = false;
    TScanDraw& w = ReceivingWindow();
    port->takeWritten();
    Receive(w, Picture());
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x01}));
    EXPECT_EQ(ReceiveWindow, &w);
    EXPECT_EQ(w.Role, RoleReceiving);
    EXPECT_EQ(w.windowTitle(), "Bild #1 Empfang");
    EXPECT_EQ(main.area.subWindowList().size(), 1);
    ASSERT_TRUE(ShadowPicture);
    EXPECT_EQ(*ShadowPicture, NewPicture());

    Receive(w, Picture(40, 1));
    EXPECT_EQ(w.Picture.pixel(3, 0), ReceivedPixel(Martin1Layout, 3, 40));
    EXPECT_EQ(w.Picture.pixel(3, 1), ReceivedPixel(Martin1Layout, 3, 1));
}

TEST_F(TransferControl, StopDropsTheQueuesSendsRxStopAndStampsTheCaption)
{
    // Two idle windows come first, so the stop has to find the third one through TransferWindow.
    OpenWindow();
    OpenWindow();
    TScanDraw& third = ReceivingWindow();
    // 20 lines are enough to turn on the shadow and its undo, so the checks below that both are
    // gone have something to prove.
    Receive(third, Picture(0, 20));
    port->takeWritten();
    // Fed without a tick, so these bytes are still queued when the stop arrives.
    port->feed(Bytes({0x10, 0x20, 0x30}));

    SendPictureMessage(TransferWindow, Msg::Receive, Param::Stop);
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x02}));
    EXPECT_EQ(third.windowTitle(), "Bild #3 14:05");
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(third.Role, RoleIdle);
    EXPECT_FALSE(TransferWindow);
    EXPECT_FALSE(ReceiveWindow);
    EXPECT_FALSE(ShadowPicture);
    EXPECT_FALSE(third.ModeTimer1.isActive());
    EXPECT_FALSE(main.qrmEnabled);
    EXPECT_EQ(main.refreshedRoles.back(), RoleIdle);
}

TEST_F(TransferControl, StopWithoutMultiWindowShowsThePlainTitle)
{
    MultiWindow = false;
    TScanDraw& w = ReceivingWindow();
    SendPictureMessage(&w, Msg::Receive, Param::Stop);
    EXPECT_EQ(w.windowTitle(), "Bild #1");
}

TEST_F(TransferControl, MessagesToNoWindowOrToTheWrongOneDoNothing)
{
    TScanDraw& idle = OpenWindow();
    // TransferWindow and ReceiveWindow are null at this point, so the first two messages have no
    // receiver.
    SendPictureMessage(TransferWindow, Msg::Receive, Param::Stop);
    SendPictureMessage(ReceiveWindow, Msg::Watchdog);
    SendPictureMessage(&idle, Msg::Receive, Param::Stop);
    SendPictureMessage(&idle, Msg::Transmit, Param::Stop);
    SendPictureMessage(&idle, Msg::Watchdog);
    // The start message with 303 as its parameter must not start a reception.
    SendPictureMessage(&idle, Msg::Receive, 303);
    EXPECT_TRUE(port->written().isEmpty());
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(idle.Role, RoleIdle);
    EXPECT_EQ(main.area.subWindowList().size(), 1);
}

TEST_F(TransferControl, WatchdogEndsAStalledPicture)
{
    TScanDraw& w = ReceivingWindow();
    // The watchdog starts once 230 lines are in, so 231 lines leave it running with the picture
    // unfinished.
    Receive(w, Picture(0, 231));
    ASSERT_TRUE(main.qrmTimer.isActive());
    port->takeWritten();

    // The main window's watchdog tick.
    SendPictureMessage(ReceiveWindow, Msg::Watchdog);
    // The stop pair appears once here, against twice after a complete picture.
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x02, 0xFF, 0x01}));
    EXPECT_FALSE(main.qrmTimer.isActive());
    EXPECT_EQ(w.Role, RoleIdle);
    EXPECT_EQ(w.windowTitle(), "Bild #1 14:05");
    ASSERT_TRUE(ReceiveWindow);
    EXPECT_NE(ReceiveWindow, &w);
}

TEST_F(TransferControl, ClosingTheReceivingWindowEndsTheReception)
{
    TScanDraw& other = OpenWindow();
    TScanDraw& w = ReceivingWindow();
    Receive(w, Picture(0, 231));
    ASSERT_TRUE(main.qrmTimer.isActive());
    port->takeWritten();
    port->feed(Bytes({0x10}));

    main.refreshedRoles.clear();
    EXPECT_TRUE(w.FormCloseQuery());
    // Exactly one refresh: the close ends the reception without asking for the commands twice.
    EXPECT_EQ(main.refreshedRoles, std::vector<std::int16_t>{RoleIdle});
    // Deleting the window directly, after the close query, checks its end without waiting for the
    // event loop.
    delete &w;
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x02}));
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_FALSE(TransferWindow);
    EXPECT_FALSE(ReceiveWindow);
    EXPECT_FALSE(main.qrmTimer.isActive());
    EXPECT_EQ(PictureWindowCount, 1);
    EXPECT_EQ(other.Role, RoleIdle);
    // The commands are reset when the last picture window goes; here the other one is still open.
    EXPECT_EQ(main.resets, 0);

    // The watchdog of the closed window has nothing to end.
    SendPictureMessage(ReceiveWindow, Msg::Watchdog);
    EXPECT_TRUE(port->written().isEmpty());
}

TEST_F(TransferControl, ClosingTheLastReceivingWindowLetsTheNextOneTransmit)
{
    TScanDraw& w = ReceivingWindow();
    Receive(w, Picture(0, 231));
    EXPECT_TRUE(w.close());
    // Closing defers the deletion to the event loop, which does not run in a test, so it is
    // carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.resets, 1);
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_FALSE(main.qrmTimer.isActive());

    StampCallSign = false;
    TScanDraw& next = OpenWindow();
    // Removes the bytes of the ended reception, so that the check below begins with those of the
    // transmission.
    port->takeWritten();
    SendPictureMessage(&next, Msg::Transmit, Param::Start);
    EXPECT_EQ(TransferState, StateTransmitting);
    EXPECT_TRUE(port->written().startsWith(Bytes({0xFF, 0x0D, 0xFF, 0x0D, 0x01})));
}

TEST_F(TransferControl, TransmittingWindowRefusesToClose)
{
    StampCallSign = false;
    TScanDraw& w = OpenWindow();
    SendPictureMessage(&w, Msg::Transmit, Param::Start);
    EXPECT_FALSE(w.close());
    // Had the refused close still scheduled a deletion, it would happen here and show in the
    // window counts below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], (ShownMessage{"Information", "Sie müssen erst die Sendung beenden."}));
    EXPECT_EQ(main.area.subWindowList().size(), 1);
    EXPECT_EQ(PictureWindowCount, 1);
    EXPECT_EQ(TransmitWindow, &w);
}

TEST_F(TransferControl, ClosingAnIdleWindowKeepsAReceptionElsewhere)
{
    TScanDraw& idle = OpenWindow();
    TScanDraw& w = ReceivingWindow();
    port->takeWritten();
    EXPECT_TRUE(idle.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing an idle window must not send a stop, which would end the other window's reception.
    EXPECT_TRUE(port->written().isEmpty());
    EXPECT_EQ(ReceiveWindow, &w);
    EXPECT_EQ(TransferState, StateReceiving);
    EXPECT_EQ(main.resets, 0);
}

TEST_F(TransferControl, TickWithoutTransferOrLayoutReadsNothing)
{
    TScanDraw& idle = OpenWindow();
    port->feed(Bytes({0x10, 0x03}));
    idle.TransferTick();
    EXPECT_EQ(port->waiting(), 2u);

    TScanDraw& w = ReceivingWindow();
    // The two bytes fed earlier were dropped by the start, so these two are all that wait.
    port->feed(Bytes({0x10, 0x03}));
    // The window is receiving, but without a layout its tick cannot split the bytes into lines and
    // leaves them queued.
    ModeId = 6;  // no layout
    w.TransferTick();
    EXPECT_EQ(port->waiting(), 2u);
}

}  // namespace
