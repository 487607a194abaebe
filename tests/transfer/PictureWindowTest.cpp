// The picture window: creation and numbering, its fixed client size, the
// repaint, closing, and the delivery of the command messages.
#include "TransferFixture.h"
#include "WireLines.h"

#include "Raster.h"

#include <QMdiSubWindow>
#include <QResizeEvent>

namespace {

using PictureWindow = TransferTest;

struct ClientCase {
    std::int16_t code;
    int width, height;
};

class ClientSize : public TransferTest, public ::testing::WithParamInterface<ClientCase> {};

INSTANTIATE_TEST_SUITE_P(Codes, ClientSize,
                         ::testing::Values(ClientCase{100, 341, 256}, ClientCase{200, 512, 384},
                                           ClientCase{300, 682, 512}),
                         [](const auto& c) { return std::to_string(c.param.code); });

TEST_P(ClientSize, ClientAreaFollowsTheSizeCodeAndCannotBeDragged)
{
    const ClientCase c = GetParam();
    TScanDraw& w = OpenWindow(c.code);
    EXPECT_EQ(w.PaintBox1->size(), QSize(c.width, c.height));
    EXPECT_EQ(w.Surface().size(), QSize(c.width, c.height));
    EXPECT_EQ(w.Picture.size(), QSize(341, 256));

    w.resize(w.width() + 40, w.height() - 30);
    EXPECT_EQ(w.PaintBox1->size(), QSize(c.width, c.height));

    // A loaded picture fills the client area completely.
    w.Picture = PatternPicture();
    w.FormPaint();
    QImage expected(c.width, c.height, QImage::Format_RGB32);
    raster::StretchCopy(w.Picture, expected);
    EXPECT_EQ(w.Surface(), expected);
}

TEST_F(PictureWindow, NewSizeSettingTakesEffectOnApply)
{
    TScanDraw& w = OpenWindow(100);
    ApplyWindowSizeCode(300);
    w.ApplyClientSize();
    EXPECT_EQ(w.PaintBox1->size(), QSize(682, 512));
    EXPECT_EQ(w.Surface().size(), QSize(682, 512));
}

TEST_F(PictureWindow, CreationStateTitleAndPlacement)
{
    OverlapWindows = false;
    TScanDraw& first = OpenWindow();
    EXPECT_EQ(first.pos(), QPoint(0, 0));
    EXPECT_EQ(first.Role, RoleIdle);
    EXPECT_EQ(first.windowTitle(), "Bild #1");
    EXPECT_EQ(first.Picture.pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_FALSE(first.ModeTimer1.isActive());
    EXPECT_EQ(ActivePictureWindow, &first);
    EXPECT_EQ(HookOwner, &first);
    EXPECT_TRUE(port->written().isEmpty());
    EXPECT_EQ(main.windowCommandsEnabled, 0);

    TScanDraw& second = OpenWindow();
    EXPECT_EQ(second.pos(), QPoint(0, 0));
    EXPECT_EQ(main.windowCommandsEnabled, 1);
    OpenWindow();
    EXPECT_EQ(main.windowCommandsEnabled, 1);
    EXPECT_EQ(PictureWindowCount, 3);
}

TEST_F(PictureWindow, NumbersAreReusedAfterAClose)
{
    TScanDraw& first = OpenWindow();
    OpenWindow();
    OpenWindow();
    EXPECT_TRUE(first.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenWindow().Title, "Bild #3");
}

TEST_F(PictureWindow, ActivationMakesTheWindowActiveAndHookOwner)
{
    TScanDraw& first = OpenWindow();
    TScanDraw& second = OpenWindow();
    ASSERT_EQ(ActivePictureWindow, &second);
    main.area.setActiveSubWindow(&first);
    EXPECT_EQ(ActivePictureWindow, &first);
    EXPECT_EQ(HookOwner, &first);
    EXPECT_TRUE(first.PaintBox1->acceptDrops());
}

TEST_F(PictureWindow, ClosingTheLastWindowResetsTheCommands)
{
    TScanDraw& first = OpenWindow();
    TScanDraw& second = OpenWindow();
    EXPECT_TRUE(second.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.resets, 0);
    EXPECT_TRUE(first.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.resets, 1);
    EXPECT_EQ(PictureWindowCount, 0);
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
}

TEST_F(PictureWindow, WindowStateMessageMinimisesAndRestores)
{
    TScanDraw& w = OpenWindow();
    SendPictureMessage(&w, Msg::WindowState, Param::Start);
    EXPECT_TRUE(w.isMinimized());
    SendPictureMessage(&w, Msg::WindowState, Param::Stop);
    EXPECT_FALSE(w.isMinimized());
    SendPictureMessage(&w, Msg::WindowState, Param::Start);
    SendPictureMessage(&w, Msg::WindowState, 0);
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(PictureWindow, RegisteredMessagesAreDeliveredAndOnly1237IsQueued)
{
    std::vector<std::pair<int, int>> delivered;
    for (int message : {Msg::Copy, Msg::EditorResult})
        RegisterPictureMessage(message, [&delivered, message](TScanDraw&, int param) {
            delivered.push_back({message, param});
        });
    TScanDraw& w = OpenWindow();
    SendPictureMessage(&w, Msg::Copy, 0);
    EXPECT_EQ(delivered.size(), 1u);
    SendPictureMessage(&w, Msg::EditorResult);
    EXPECT_EQ(delivered.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].first, Msg::EditorResult);

    // Queued to a window that closes before it is handled: nothing.
    SendPictureMessage(&w, Msg::EditorResult);
    delete &w;
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 2u);

    SendPictureMessage(nullptr, Msg::Copy);
    EXPECT_EQ(delivered.size(), 2u);
    RegisterPictureMessage(Msg::Copy, nullptr);
    RegisterPictureMessage(Msg::EditorResult, nullptr);
}

}  // namespace
