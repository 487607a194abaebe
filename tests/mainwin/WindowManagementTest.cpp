// Window management and options: close all with its refusals and the
// renumbering, cycling, the working window, window sizes with the screen
// width rule, the option entries, the QRM tick.
#include "MainFensterFixture.h"

#include <functional>

namespace {

using WindowManagement = MainFensterTest;

// Builds the whole expected message, caption included; fromUtf8 keeps the umlauts in the German
// texts intact.
const ShownMessage Info(const char* text) { return {QStringLiteral("Information"), QString::fromUtf8(text)}; }

TEST_F(WindowManagement, CloseAllIsRefusedWhileATransferOrAnEditRuns)
{
    // The receiving case arranges nothing because a started main window is already receiving. The
    // other two first make the windows idle, otherwise the refusal for a running reception could
    // appear instead of their own.
    const struct {
        const char* name;
        std::function<void(WindowManagement&)> arrange;
        const char* message;
    } cases[] = {
        {"receiving", [](WindowManagement&) {}, "Erst Empfang beenden."},
        {"transmitting",
            [](WindowManagement& t) {
                t.IdleWindows(3);
                t.main->Senden1->trigger();
            },
            "Erst Senden beenden."},
        {"editing",
            [](WindowManagement& t) {
                t.IdleWindows(3);
                t.main->Text1->trigger();
            },
            "Sie müssen erst die Bildbearbeitung beenden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts anew for each case, so that a transfer or edit left by one cannot cause the
        // refusal expected in the next.
        StartMain();
        c.arrange(*this);
        // Counted after arranging, since that step may open windows.
        const int before = WindowCount();
        // Drops anything shown while arranging, so the comparison sees just the answer to close
        // all.
        dialogs.shown.clear();
        main->Closeall1Click();
        EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{Info(c.message)});
        EXPECT_EQ(WindowCount(), before);
        // PictureWindowCount is kept apart from the frame's own list of windows, and the two must
        // agree after a refusal too.
        EXPECT_EQ(PictureWindowCount, before);
    }
}

TEST_F(WindowManagement, CloseAllClosesEveryWindowAndNumberingStartsAgain)
{
    IdleWindows(5);
    main->Closeall1->trigger();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(PictureWindowCount, 0);
    EXPECT_EQ(TransferState, StateIdle);
    // These entries work on a picture window, so they must be off once the last one has gone.
    for (QAction* entry : {main->Billdspeichern1, main->Kopieren1, main->Bildbearbeiten1, main->BildimBild1,
             main->BildimBildladen1, main->Text1, main->Schattentext1})
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    EXPECT_FALSE(main->Closeall1->isEnabled());
    // Five windows were open before, so a counter that kept running would give #6 here.
    TScanDraw* next = main->Neu1Click();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Title, QStringLiteral("Bild #1"));
}

TEST_F(WindowManagement, NewWindowsCascadeFromTheNewestAndWrapToTheTopLeft)
{
    // Member pointers instead of action pointers: StartMain() runs in each round, and the entry
    // has to be looked up in the main window that exists then.
    for (QAction* TMainFenster::*size : {&TMainFenster::Normal1, &TMainFenster::Milttel1, &TMainFenster::Gro2}) {
        StartMain();
        SCOPED_TRACE((main.get()->*size)->text().toStdString());
        (main.get()->*size)->trigger();
        IdleWindows(1);
        TScanDraw* first = Window(0);
        // The title bar spans the window's top down to the client area.
        const int titleBar = first->widget()->geometry().top();
        // Guards the premise of the loop: with a step near zero the windows would hardly move and
        // would not reach the edge.
        ASSERT_GT(titleBar, 10);
        const QRect visible = main->MdiArea->viewport()->rect();
        bool wrapped = false;
        for (int n = 1; n < 24; ++n) {
            // Read before the new window opens, because the position expected for it is one title
            // bar right of and below this one.
            const QPoint newest = Window(n - 1)->pos();
            TScanDraw* next = main->Neu1Click();
            ASSERT_NE(next, nullptr);
            const QPoint cascaded = newest + QPoint(titleBar, titleBar);
            // With a title bar of 20, a window at (40, 40) is followed by one at (60, 60),
            // provided its whole rectangle fits in the viewport. If any part would stick out, the
            // new window goes to (0, 0) and the cascade starts again from there.
            if (visible.contains(QRect(cascaded, next->size()))) {
                EXPECT_EQ(next->pos(), cascaded) << "window " << n + 1;
            } else {
                EXPECT_EQ(next->pos(), QPoint(0, 0)) << "window " << n + 1;
                wrapped = true;
            }
            EXPECT_TRUE(visible.contains(next->geometry())) << "window " << n + 1 << " leaves the frame";
        }
        // Without this check the loop could pass without ever having tried the wrap.
        EXPECT_TRUE(wrapped) << "two dozen windows reach the frame's edge";
    }
}

TEST_F(WindowManagement, TitleBarsUseTheApplicationFontAndTheHintsFitAtNormalSize)
{
    IdleWindows(1);
    TScanDraw* window = Window(0);
    EXPECT_EQ(window->font(), QApplication::font());
    EXPECT_EQ(window->PaintBox1->font().pixelSize(), 19) << "the client area keeps the window font";
    // Room for the caption beside the three title-bar buttons.
    const int titleBar = window->widget()->geometry().top();
    // Each button is counted as a square as high as the title bar, which leaves the window width
    // less three title bars for the hint.
    for (const char* hint : {"Texteingabe beenden = rechte Maustaste", "Bildeinfügen beenden = rechte Maustaste"})
        EXPECT_LT(
            QFontMetrics(window->font()).horizontalAdvance(QString::fromUtf8(hint)), window->width() - 3 * titleBar)
            << hint;
}

TEST_F(WindowManagement, CyclingActivatesTheNextWindowOnEveryTick)
{
    IdleWindows(3);
    Activate(Window(0));
    // One trigger has four effects: it ticks the entry, presses the button, starts the timer and
    // takes the first step without waiting for a tick.
    main->Blattern1->trigger();
    EXPECT_TRUE(main->Blattern1->isChecked());
    EXPECT_TRUE(main->SpeedButtonBlaettern3->isChecked());
    EXPECT_TRUE(main->Timer1.isActive());
    EXPECT_EQ(main->Timer1.interval(), 3000);
    EXPECT_EQ(ActivePictureWindow.data(), Window(1)) << "the next window at once";
    // The tick is called directly to avoid waiting three seconds. The order runs 0, 1, 2 and back
    // to 0.
    main->Timer1Timer();
    EXPECT_EQ(ActivePictureWindow.data(), Window(2));
    main->Timer1Timer();
    EXPECT_EQ(ActivePictureWindow.data(), Window(0));
    QTest::mouseClick(main->SpeedButtonBlaettern3, Qt::LeftButton);  // the entry's mark decides
    EXPECT_FALSE(main->Blattern1->isChecked());
    EXPECT_FALSE(main->SpeedButtonBlaettern3->isChecked());
    EXPECT_FALSE(main->Timer1.isActive());
}

TEST_F(WindowManagement, CyclingWithOneWindowKeepsActivatingIt)
{
    IdleWindows(1);
    TScanDraw* only = Window(0);
    main->Blattern1Click();
    for (int tick = 0; tick < 3; ++tick) {
        // With a single window the next one is the same one again; the tick must neither lose the
        // active window nor stop the timer.
        main->Timer1Timer();
        EXPECT_EQ(ActivePictureWindow.data(), only);
    }
    EXPECT_TRUE(main->Timer1.isActive());
}

TEST_F(WindowManagement, WorkingWindowWhileIdleDoesNothing)
{
    IdleWindows(2);
    // With no transfer and no edit there is no working window, so the command must not restore
    // this one or change the active one.
    Window(0)->showMinimized();
    Activate(Window(1));
    main->BringToFrontClick();
    EXPECT_TRUE(Window(0)->isMinimized());
    EXPECT_EQ(ActivePictureWindow.data(), Window(1));
}

TEST_F(WindowManagement, WorkingWindowRestoresTheTransferringOrEditedWindow)
{
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "reception");
        StartMain();
        TScanDraw* target = Window(0);  // receiving
        if (edit) {
            // Ends the reception first, so that in this round the edit alone marks the window as
            // the working one.
            StopReceiving();
            main->Text1->trigger();
            ASSERT_EQ(EditWindow.data(), target);
        }
        // A second window gives the button something else it could wrongly pick.
        main->Neu1Click();
        target->showMinimized();
        ASSERT_TRUE(target->isMinimized());
        QTest::mouseClick(main->SpeedShow, Qt::LeftButton);
        EXPECT_FALSE(target->isMinimized());
    }
}

TEST_F(WindowManagement, WindowSizesSetZoomAndTheReceivingRow)
{
    // The sizes are 341 × 256 times the zoom, for example 1.5 × 341 = 511.5, which becomes 512,
    // and 1.5 × 256 = 384.
    const struct {
        std::function<void(TMainFenster&)> choose;
        std::int16_t code, width, height;
        double zoom;
    } sizes[] = {
        {[](TMainFenster& m) { m.Gro2->trigger(); }, 300, 682, 512, 2.0},
        {[](TMainFenster& m) { m.Milttel1->trigger(); }, 200, 512, 384, 1.5},
        {[](TMainFenster& m) { m.Normal1->trigger(); }, 100, 341, 256, 1.0},
    };
    // A second window, to show that a new size reaches all open windows and not just one.
    main->Neu1Click();
    for (const auto& size : sizes) {
        // An odd line makes zoom 1.5 land on a half: 151.5 goes to the even 152. The other zooms
        // give 202 and 101.
        CurrentLine = 101;
        size.choose(*main);
        EXPECT_EQ(WindowSizeCode, size.code);
        EXPECT_EQ(WindowClientWidth, size.width);
        EXPECT_EQ(WindowClientHeight, size.height);
        // Exact comparison works here because 1.0, 1.5 and 2.0 have exact binary forms.
        EXPECT_EQ(ZoomX, size.zoom);
        EXPECT_EQ(ZoomY, size.zoom);
        EXPECT_EQ(DisplayRow, raster::RoundHalfEven(size.zoom * 101));
        for (int i = 0; i < WindowCount(); ++i)
            EXPECT_EQ(Window(i)->PaintBox1->size(), QSize(size.width, size.height)) << "window " << i;
    }
    main->Ueberlappend1->trigger();  // cascading keeps the size
    for (int i = 0; i < WindowCount(); ++i)
        EXPECT_EQ(Window(i)->PaintBox1->size(), QSize(341, 256)) << "window " << i;
    CurrentLine = 100;
    main->Gro2Click();
    EXPECT_EQ(DisplayRow, 200);
    // Here the half goes down, where 151.5 above went up; together the two cases tell rounding to
    // even from plain rounding up.
    CurrentLine = 51;
    main->Milttel1Click();
    EXPECT_EQ(DisplayRow, 76) << "76.5 rounds to the even neighbour";
}

TEST_F(WindowManagement, GrossOnlyOnScreensWiderThan640)
{
    // 640 still counts as narrow and 641 is the first wide width. A narrow screen lowers 300 to
    // 200 but leaves 100 alone, and a wide one does not raise 200.
    const struct {
        int screenWidth;
        std::int16_t codeBefore, codeAfter;
        bool grossEnabled;
    } cases[] = {
        {640, 300, 200, false},
        {640, 100, 100, false},
        {641, 300, 300, true},
        {1280, 200, 200, true},
    };
    for (const auto& c : cases) {
        // Starts from the opposite of the expected state, so the rule has to switch the entry both
        // on and off.
        main->Gro2->setEnabled(!c.grossEnabled);
        ApplyWindowSizeCode(c.codeBefore);
        WindowSizeCode = c.codeBefore;
        main->ApplyScreenWidthRule(c.screenWidth);
        EXPECT_EQ(WindowSizeCode, c.codeAfter) << c.screenWidth << " " << c.codeBefore;
        EXPECT_EQ(main->Gro2->isEnabled(), c.grossEnabled) << c.screenWidth;
        // The rule must apply the smaller size as well as change the code: 682 becomes 512.
        if (c.codeAfter == 200) {
            EXPECT_EQ(WindowClientWidth, 512);
        }
    }
}

TEST_F(WindowManagement, EveryPaintOfTheFrameRunsTheScreenWidthRule)
{
    // On a narrower screen the rule would rightly leave the entry off, and the test would show
    // nothing about painting.
    ASSERT_GT(main->screen()->geometry().width(), 640);
    // Switched off by hand, so that the repaint is what has to switch it on again.
    main->Gro2->setEnabled(false);
    main->MdiArea->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->Gro2->isEnabled());
}

TEST_F(WindowManagement, StoredSize300OnANarrowScreenStartsAt200)
{
    main.reset();
    ResetSettingsAndState();
    // Set after the reset, which would otherwise overwrite it, and before the constructor, which
    // takes its window size from it.
    WindowSizeCode = 300;
    InstallMemoryLink();
    main = std::make_unique<TMainFenster>();
    EXPECT_EQ(WindowClientWidth, 682) << "creation takes the stored size";
    main->ApplyScreenWidthRule(640);
    EXPECT_EQ(WindowSizeCode, 200);
    EXPECT_EQ(WindowClientWidth, 512);
    EXPECT_EQ(WindowClientHeight, 384);
    EXPECT_FALSE(main->Gro2->isEnabled());
}

TEST_F(WindowManagement, OptionEntriesToggleTheirFlags)
{
    // Ties each checkable entry to the global flag it controls and to its starting state.
    // Triggering twice shows that tick and flag change together, and leaves the flag as it was
    // found.
    const struct {
        QAction* TMainFenster::*entry;
        bool* flag;
        bool initially;
    } options[] = {
        {&TMainFenster::FreiBildimBild1, &FreeInsetScaling, false},
        {&TMainFenster::Bildformat4x31, &Format4x3, false},
        {&TMainFenster::NeuRxein, &NewWindowPerReceive, false},
        {&TMainFenster::AutoFenster, &ReceiveAfterTransmit, false},
        {&TMainFenster::Multifenster1, &MultiWindow, true},
        {&TMainFenster::Fensterberlappen1, &OverlapWindows, true},
        {&TMainFenster::Rufzeichen1, &StampCallSign, true},
    };
    for (const auto& option : options) {
        QAction* entry = (*main).*option.entry;
        SCOPED_TRACE(entry->text().toStdString());
        EXPECT_EQ(entry->isChecked(), option.initially);
        EXPECT_EQ(*option.flag, option.initially);
        entry->trigger();
        EXPECT_EQ(entry->isChecked(), !option.initially);
        EXPECT_EQ(*option.flag, !option.initially);
        entry->trigger();
        EXPECT_EQ(entry->isChecked(), option.initially);
        EXPECT_EQ(*option.flag, option.initially);
    }
}

TEST_F(WindowManagement, ArrangeIconsLinesUpMinimisedWindowsAtTheBottom)
{
    IdleWindows(3);
    Window(0)->showMinimized();
    Window(2)->showMinimized();
    main->Sybole1->trigger();
    const int bottom = main->MdiArea->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to compare it with a
    // height.
    EXPECT_EQ(Window(0)->geometry().bottom() + 1, bottom);
    EXPECT_EQ(Window(2)->geometry().bottom() + 1, bottom);
    EXPECT_EQ(Window(0)->x(), 0);
    // The icons stand side by side from the left. Window 1 is not minimised and takes no place, so
    // window 2 follows window 0 directly.
    EXPECT_EQ(Window(2)->x(), Window(0)->width());
    EXPECT_FALSE(Window(1)->isMinimized());
}

TEST_F(WindowManagement, QrmTickEndsTheStalledPictureOfTheReceivingWindow)
{
    TScanDraw* receiving = Window(0);
    ASSERT_EQ(ReceiveWindow.data(), receiving);
    CurrentLine = 240;
    // The slot is called directly, and no line has come in since CurrentLine was set, which is the
    // stall it has to end.
    main->QrmTimer1Timer();
    // With multi-window on the finished picture keeps its window and a new
    // window takes over the reception.
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(receiving->Role, RoleIdle);
    EXPECT_EQ(ReceiveWindow.data(), Window(1));
}

}  // namespace
