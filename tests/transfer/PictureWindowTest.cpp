// The picture window: creation and numbering, its fixed client size, the
// repaint, closing, and the delivery of the command messages.
#include "TransferFixture.h"
#include "WireLines.h"

#include "raster/Raster.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

namespace {

using PictureWindow = TransferTest;

// An edit that records what reaches it.
class RecordingEdit : public WindowEdit {
public:
    // The log is held by reference and written to even by the destructor, so the list must outlive
    // the edit; the tests keep it as a local and make sure that the edit goes first.
    explicit RecordingEdit(QStringList& log) : log_(log) {}
    ~RecordingEdit() override { log_ << "destroyed"; }
    void MouseDown(Qt::MouseButton, int x, int y, Qt::KeyboardModifiers) override
    {
        log_ << QStringLiteral("down %1 %2").arg(x).arg(y);
        // Finishes the edit from inside its own handler, which is the case where destroying it at
        // once would pull the object away under the running call.
        if (finishOnMouseDown)
            window->FinishEdit();
    }
    void MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers) override
    {
        // The button mask goes in as a number: with the left button held, a move to 9,10 is logged
        // as "move 1 9 10".
        log_ << QStringLiteral("move %1 %2 %3").arg(int(buttons)).arg(x).arg(y);
    }
    void MouseUp(Qt::MouseButton, int x, int y, Qt::KeyboardModifiers) override
    {
        log_ << QStringLiteral("up %1 %2").arg(x).arg(y);
    }
    void KeyDown(QKeyEvent& event) override { log_ << QStringLiteral("keydown %1").arg(event.key()); }
    void KeyPress(QKeyEvent& event) override { log_ << "keypress " + event.text(); }
    void EndAbruptly() override { log_ << "ended"; }

    // Set `window` together with this flag, as MouseDown dereferences it without a check.
    bool finishOnMouseDown = false;
    TScanDraw* window = nullptr;

private:
    QStringList& log_;
};

// Expected client size for one size code. The code isn't a plain multiplier: 100 gives 341 x 256,
// 200 gives one and a half times that (512 x 384) and 300 gives double (682 x 512).
struct ClientCase {
    std::int16_t code;
    int width, height;
};

class ClientSize : public TransferTest, public ::testing::WithParamInterface<ClientCase> {};

// The lambda names each case after its code, so a failure shows up as 100, 200 or 300 instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Codes, ClientSize,
    ::testing::Values(ClientCase{100, 341, 256}, ClientCase{200, 512, 384}, ClientCase{300, 682, 512}),
    [](const auto& c) { return std::to_string(c.param.code); });

TEST_P(ClientSize, ClientAreaFollowsTheSizeCodeAndCannotBeDragged)
{
    const ClientCase c = GetParam();
    TScanDraw& w = OpenWindow(c.code);
    EXPECT_EQ(w.PaintBox1->size(), QSize(c.width, c.height));
    EXPECT_EQ(w.Surface().size(), QSize(c.width, c.height));
    // The picture keeps 341 x 256 whatever the code; only the surface and the paint box scale.
    EXPECT_EQ(w.Picture.size(), QSize(341, 256));

    const QSize frame = w.size();
    // Wider by 40 and lower by 30, so that both growing and shrinking have to be undone, for the
    // frame as well as for the client area inside it.
    w.resize(w.width() + 40, w.height() - 30);
    EXPECT_EQ(w.PaintBox1->size(), QSize(c.width, c.height));
    EXPECT_EQ(w.size(), frame);
    EXPECT_EQ(w.widget()->geometry().size(), QSize(c.width, c.height));

    // A loaded picture fills the client area completely.
    w.Picture = PatternPicture();
    w.FormPaint();
    QImage expected(c.width, c.height, QImage::Format_RGB32);
    // The expected image comes from the same scaling routine applied to the same picture, so every
    // pixel can be compared exactly, right up to the edges.
    raster::StretchCopy(w.Picture, expected);
    EXPECT_EQ(w.Surface(), expected);
}

TEST_F(PictureWindow, NewSizeSettingTakesEffectOnApply)
{
    TScanDraw& w = OpenWindow(100);
    // The window is already open at code 100, so this covers changing the setting afterwards; the
    // sizes are checked once ApplyClientSize has run on that window.
    ApplyWindowSizeCode(300);
    w.ApplyClientSize();
    EXPECT_EQ(w.PaintBox1->size(), QSize(682, 512));
    EXPECT_EQ(w.Surface().size(), QSize(682, 512));
}

TEST_F(PictureWindow, CreationStateTitleAndPlacement)
{
    // With overlapping off, the second window below must open at 0,0 too, not shifted from the
    // first.
    OverlapWindows = false;
    TScanDraw& first = OpenWindow();
    EXPECT_EQ(first.pos(), QPoint(0, 0));
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(first.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(first.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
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
    // The count goes up when the second window opens and stays at 1 for the third, so the commands
    // are enabled on the step from one window to two, not on every opening.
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
    // Two windows are left after the close, and the next one is #3: the number is the count of
    // open windows plus one, neither the freed 1 nor a running 4.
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
    // Runs the deletions that are still pending after close(), so that the checks below see the
    // window really gone.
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
    EXPECT_EQ(w.PaintBox1->size(), QSize(341, 256));
    EXPECT_EQ(w.widget()->geometry().size(), QSize(341, 256));
    SendPictureMessage(&w, Msg::WindowState, Param::Start);
    // A parameter of 0 must restore the window just as Param::Stop does, hence the second round of
    // minimising.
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
    // Copy was handled inside the send call, while EditorResult leaves the count at 1 until the
    // event loop runs.
    EXPECT_EQ(delivered.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].first, Msg::EditorResult);

    // Queued to a window that closes before it is handled: nothing.
    SendPictureMessage(&w, Msg::EditorResult);
    // Deleted directly, with the message still in the queue; the count must stay at 2 when the
    // queue is then processed.
    delete &w;
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 2u);

    SendPictureMessage(nullptr, Msg::Copy);
    EXPECT_EQ(delivered.size(), 2u);
    // The handlers hold a reference to the local `delivered` and aren't tied to a window, so they
    // have to be removed before the test returns.
    RegisterPictureMessage(Msg::Copy, nullptr);
    RegisterPictureMessage(Msg::EditorResult, nullptr);
}

TEST_F(PictureWindow, InputGoesToTheOpenEdit)
{
    QStringList log;
    TScanDraw& w = OpenWindow();
    w.OpenEdit = std::make_unique<RecordingEdit>(log);
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(7, 8), QPointF(7, 8), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.PaintBox1, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(9, 10), QPointF(9, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.PaintBox1, &move);
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(9, 10), QPointF(9, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.PaintBox1, &release);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w.PaintBox1, &letter);
    // A key without text yields only a keydown entry, whereas the letter above yields keydown and
    // then keypress.
    QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(w.PaintBox1, &arrow);
    // Qt normally uses Tab to move the focus; here it has to reach the edit like any other key
    // with text.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(w.PaintBox1, &tab);
    EXPECT_EQ(log, QStringList({"down 7 8", "move 1 9 10", "up 9 10", QStringLiteral("keydown %1").arg(Qt::Key_A),
                       "keypress a", QStringLiteral("keydown %1").arg(Qt::Key_Left),
                       QStringLiteral("keydown %1").arg(Qt::Key_Tab), "keypress \t"}));
    w.OpenEdit.reset();  // the log goes out of scope before the window
}

TEST_F(PictureWindow, AnEditThatFinishesItselfLivesUntilItsEventIsDone)
{
    QStringList log;
    TScanDraw& w = OpenWindow();
    auto edit = std::make_unique<RecordingEdit>(log);
    edit->finishOnMouseDown = true;
    edit->window = &w;
    w.OpenEdit = std::move(edit);
    w.PaintBox1MouseDown(Qt::LeftButton, 1, 2, {});
    EXPECT_FALSE(w.OpenEdit);
    EXPECT_EQ(log, QStringList({"down 1 2"}));
    // FinishEdit has already emptied OpenEdit, but the object itself is only destroyed here, once
    // the event loop runs. The click after that finds no edit and adds nothing to the log.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList({"down 1 2", "destroyed"}));
    w.PaintBox1MouseDown(Qt::LeftButton, 3, 4, {});
    EXPECT_EQ(log.size(), 2);
}

struct AbruptCase {
    const char* name;
    bool receiving;
    bool transmitting;
};

class EditEndsAbruptly : public TransferTest, public ::testing::WithParamInterface<AbruptCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, EditEndsAbruptly,
    ::testing::Values(AbruptCase{"IdleWindowCloses", false, false}, AbruptCase{"ReceivingWindowCloses", true, false},
        AbruptCase{"TransmissionEnds", false, true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_P(EditEndsAbruptly, WithItsWindowOrTransmission)
{
    const AbruptCase c = GetParam();
    StampCallSign = false;
    QStringList log;
    TScanDraw& w = OpenWindow();
    if (c.receiving)
        SendPictureMessage(&w, Msg::Receive, Param::Start);
    if (c.transmitting)
        SendPictureMessage(&w, Msg::Transmit, Param::Start);
    // The edit is opened only after reception or transmission has started, so it is the ending
    // that has to deal with it.
    EditWindow = &w;
    w.TextEntryOpen = true;
    w.OpenEdit = std::make_unique<RecordingEdit>(log);

    if (c.transmitting)
        SendPictureMessage(&w, Msg::Transmit, Param::Stop);
    else
        EXPECT_TRUE(w.FormCloseQuery());
    // EndAbruptly comes before the destructor, and both have happened without a turn of the event
    // loop, unlike with FinishEdit.
    EXPECT_EQ(log, QStringList({"ended", "destroyed"}));
}

TEST_F(PictureWindow, DroppedFilesGoToTheHandlerWithTheClientPoint)
{
    TScanDraw& w = OpenWindow();
    std::vector<std::pair<QStringList, QPoint>> drops;
    TScanDraw::SetDropHandler([&](TScanDraw& target, const QStringList& files, QPoint at) {
        EXPECT_EQ(&target, &w);
        drops.push_back({files, at});
    });
    QMimeData data;
    // One local file and one web address: only the local path may reach the handler.
    data.setUrls({QUrl::fromLocalFile("/tmp/a.bmp"), QUrl("https://example.org/b.bmp")});
    QDragEnterEvent enter(QPoint(12, 34), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.PaintBox1, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(12, 34), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.PaintBox1, &drop);
    // The handler captures locals of this test by reference, so it is taken out before they go.
    TScanDraw::SetDropHandler(nullptr);

    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, QStringList{"/tmp/a.bmp"});
    EXPECT_EQ(drops[0].second, QPoint(12, 34));

    QMimeData text;
    text.setText("no files");
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event at the end could only come from the window.
    refused.setAccepted(false);
    QApplication::sendEvent(w.PaintBox1, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(PictureWindow, CaretIsCreatedHiddenAndHidesNest)
{
    TScanDraw& w = OpenWindow();
    w.CreateCaret(QSize(2, 16));
    w.SetCaretPos(QPoint(30, 40));
    EXPECT_TRUE(w.CaretExists());
    EXPECT_FALSE(w.CaretVisible());
    w.ShowCaret();
    EXPECT_TRUE(w.CaretVisible());
    EXPECT_EQ(w.CaretRect(), QRect(30, 40, 2, 16));
    // Hides are counted. Creation leaves one hide pending and the first ShowCaret clears it; these
    // two make it two, so the next show leaves one and the caret stays hidden until the second.
    w.HideCaret();
    w.HideCaret();
    w.ShowCaret();
    EXPECT_FALSE(w.CaretVisible());
    w.ShowCaret();
    EXPECT_TRUE(w.CaretVisible());

    // Shown on screen inverted over the surface, never drawn into it.
    w.Picture.fill(qRgb(10, 20, 30));
    w.FormPaint();
    const QImage screen = w.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The caret covers x 30 to 31 and y 40 to 55, so 31,45 lies inside and shows 255 minus each
    // channel: 10, 20, 30 becomes 245, 235, 225. At x 33 the picture colour is unchanged.
    EXPECT_EQ(screen.pixel(31, 45), qRgb(245, 235, 225));
    EXPECT_EQ(screen.pixel(33, 45), qRgb(10, 20, 30));
    EXPECT_EQ(w.Surface().pixel(31, 45), qRgb(10, 20, 30));

    w.DestroyCaret();
    EXPECT_FALSE(w.CaretVisible());
}

}  // namespace
