// Command routing of the main window: the start, receive and transmit
// directions and their new-window rules, filter bytes, the edit lock, font
// and shadow colour, the mode button, and the orderly shutdown.
#include "MainFensterFixture.h"

#include "core/ColorSwatch.h"
#include "core/ModeTable.h"

namespace {

// Drives the main window by clicks, menu entries, a key and direct handler calls, and checks what
// each command leaves behind. Results are read from the shared globals such as TransferState,
// ReceiveWindow and EditWindow, from the check marks, from the bytes sent on the in-memory link
// and from the messages collected in dialogs. The fixture begins with one window already
// receiving, so tests that need rest call IdleWindows or StopReceiving first. TakeBytes is also
// called just before a step, to drop what earlier steps have sent.
const QByteArray RxStart("\xFF\x01", 2);
const QByteArray RxStop("\xFF\x02", 2);
// Compared as the full message text when a second edit is refused.
const QString EditRunning = QString::fromUtf8("Sie müssen erst die Bildbearbeitung beenden.");

using MainCommands = MainFensterTest;

TEST_F(MainCommands, FirstPaintStartsReceivingInTheFirstWindow)
{
    EXPECT_TRUE(main->Started);
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(PictureWindowCount, 1);
    EXPECT_EQ(Window(0)->Title, QStringLiteral("Bild #1"));
    EXPECT_EQ(ReceiveWindow.data(), Window(0));
    EXPECT_EQ(TransferState, StateReceiving);
    EXPECT_TRUE(main->SpeedEmpfang->isChecked());
    EXPECT_TRUE(main->Empfang1->isChecked());
    // Only the end is compared, because other bytes may go out before the receive command.
    EXPECT_TRUE(TakeBytes().endsWith(RxStart));
    EXPECT_TRUE(exitCodes.empty());
}

TEST_F(MainCommands, FirstPaintSetsTheCheckMarksFromTheSettings)
{
    // The fixture's window has already had its first paint, so it is dropped and a new one built
    // after the globals are set. The settings and the link must be in place before that window is
    // shown.
    main.reset();
    ResetSettingsAndState();
    OverlapWindows = false;
    MultiWindow = false;
    StampCallSign = false;
    Format4x3 = true;
    FreeInsetScaling = true;
    NewWindowPerReceive = true;
    ReceiveAfterTransmit = true;
    InstallMemoryLink();
    main = std::make_unique<TMainFenster>();
    main->show();
    // Lets the pending paint happen; the check marks are set there, not in the constructor.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->Fensterberlappen1->isChecked());
    EXPECT_FALSE(main->Multifenster1->isChecked());
    EXPECT_FALSE(main->Rufzeichen1->isChecked());
    EXPECT_TRUE(main->Bildformat4x31->isChecked());
    EXPECT_TRUE(main->FreiBildimBild1->isChecked());
    EXPECT_TRUE(main->NeuRxein->isChecked());
    EXPECT_TRUE(main->AutoFenster->isChecked());
    EXPECT_EQ(TextFont, main->FontDialogFont);
}

TEST_F(MainCommands, ReceiveOnOpensANewWindowOnlyWhenTheRulesSayso)
{
    enum class From { Button, Entry, Key };
    // A new window opens in three cases: the button with the option on, an edit in the active
    // window, or a preceding transmission. The menu entry and F4 ignore the option and reuse the
    // active window.
    const struct {
        const char* name;
        From from;
        bool newWindowPerReceive;
        bool editInActive;
        bool afterTransmission;
        bool opensWindow;
    } cases[] = {
        {"button, new window per receive", From::Button, true, false, false, true},
        {"button, option off", From::Button, false, false, false, false},
        {"menu entry, option on", From::Entry, true, false, false, false},
        {"F4, option on", From::Key, true, false, false, false},
        {"edit in the active window", From::Entry, false, true, false, true},
        {"after a transmission", From::Entry, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves a reception running, so the next one needs a fresh main window.
        StartMain();
        IdleWindows(1);
        NewWindowPerReceive = c.newWindowPerReceive;
        // Sets the flag directly instead of running a whole transmission first.
        ReceiveNeedsNewWindow = c.afterTransmission;
        if (c.editInActive)
            main->SpeedTextClick(main->SpeedText);
        // Remembered before the command, since a newly opened window becomes the active one.
        TScanDraw* active = ActivePictureWindow;
        TakeBytes();
        switch (c.from) {
        case From::Button:
            QTest::mouseClick(main->SpeedEmpfang, Qt::LeftButton);
            break;
        case From::Entry:
            main->Empfang1->trigger();
            break;
        case From::Key:
            // Qt delivers a shortcut only to an active window, so the key has to wait for the
            // activation.
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            QTest::keyClick(main.get(), Qt::Key_F4);
            break;
        }
        EXPECT_EQ(WindowCount(), c.opensWindow ? 2 : 1);
        EXPECT_EQ(ReceiveWindow.data(), ActivePictureWindow.data());
        // The receiver is the formerly active window exactly when no window was opened.
        EXPECT_EQ(ReceiveWindow.data() == active, !c.opensWindow);
        EXPECT_TRUE(main->SpeedEmpfang->isChecked());
        EXPECT_TRUE(main->Empfang1->isChecked());
        EXPECT_TRUE(TakeBytes().endsWith(RxStart));
    }
}

TEST_F(MainCommands, ReleasingRxStopsTheReceivingWindowNotTheActiveOne)
{
    // The fixture's first window is receiving from the start; the new window below only takes over
    // the activation.
    TScanDraw* receiving = Window(0);
    TScanDraw* other = main->Neu1Click();
    ASSERT_EQ(ActivePictureWindow.data(), other);
    ASSERT_EQ(ReceiveWindow.data(), receiving);
    TakeBytes();
    // The button is checked at this point, so the click releases it and means stop. It must act on
    // ReceiveWindow, although another window is active.
    QTest::mouseClick(main->SpeedEmpfang, Qt::LeftButton);
    EXPECT_FALSE(main->SpeedEmpfang->isChecked());
    EXPECT_FALSE(main->Empfang1->isChecked());
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(receiving->Role, RoleIdle);
    EXPECT_EQ(ReceiveWindow.data(), nullptr);
    EXPECT_EQ(ActivePictureWindow.data(), other);
    EXPECT_TRUE(TakeBytes().endsWith(RxStop));
}

TEST_F(MainCommands, TransmitGoesToTheActiveWindowAndOpensNone)
{
    IdleWindows(2);
    // The first window is chosen on purpose: a command that took the newest window would fail.
    TScanDraw* active = Window(0);
    Activate(active);
    // Switched on by the button here and off by the menu entry below, which shows that both
    // control the same transmission and keep their marks in step.
    main->SpeedSenden->click();
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(TransmitWindow.data(), active);
    EXPECT_EQ(active->Role, RoleTransmitting);
    EXPECT_TRUE(main->SpeedSenden->isChecked());
    EXPECT_TRUE(main->Senden1->isChecked());
    main->Senden1->trigger();  // off again
    EXPECT_EQ(TransmitWindow.data(), nullptr);
    EXPECT_FALSE(main->SpeedSenden->isChecked());
    EXPECT_FALSE(main->Senden1->isChecked());
}

TEST_F(MainCommands, ReceptionAfterTheTransmissionOpensANewWindow)
{
    for (bool option : {false, true}) {
        SCOPED_TRACE(option ? "option on" : "option off");
        StartMain();
        IdleWindows(1);
        // Triggering the entry switches on reception after a transmission.
        if (option)
            main->AutoFenster->trigger();
        TScanDraw* sender = ActivePictureWindow;
        main->Senden1->trigger();
        ASSERT_EQ(TransmitWindow.data(), sender);
        link->feed(QByteArray("\xFF", 1));  // the converter has sent the whole picture
        // Called directly so that the test need not wait for a timer; the byte must have been fed
        // before, because this tick reacts to it.
        sender->TransferTick();
        EXPECT_EQ(TransmitWindow.data(), nullptr);
        EXPECT_FALSE(main->SpeedSenden->isChecked());
        // With the option on, the sender keeps its window and a second one receives. With it off,
        // the count stays at 1 and nothing receives.
        EXPECT_EQ(WindowCount(), option ? 2 : 1);
        EXPECT_EQ(ReceiveWindow.data() != nullptr, option);
        if (option) {
            EXPECT_NE(ReceiveWindow.data(), sender);
            EXPECT_TRUE(main->Empfang1->isChecked());
        }
    }
}

TEST_F(MainCommands, FilterSendsItsCommandAtOnceInAnyState)
{
    // The steps build on each other: the filter starts on and goes off, on, off, on. It ends as it
    // began, so the second pass of the outer loop finds the same start.
    const struct {
        const char* name;
        std::function<void(TMainFenster&)> use;
        bool on;
    } steps[] = {
        {"button released", [](TMainFenster& m) { QTest::mouseClick(m.SpeedFreerun, Qt::LeftButton); }, false},
        {"button pressed", [](TMainFenster& m) { QTest::mouseClick(m.SpeedFreerun, Qt::LeftButton); }, true},
        {"menu entry", [](TMainFenster& m) { m.Freerun1->trigger(); }, false},
        {"menu entry again", [](TMainFenster& m) { m.Freerun1->trigger(); }, true},
    };
    // The first pass runs during the reception left by the fixture, the second after it has been
    // stopped.
    for (bool idle : {false, true}) {
        if (idle)
            StopReceiving();
        ASSERT_TRUE(main->SpeedFreerun->isChecked());
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            TakeBytes();
            step.use(*main);
            // Compared in full, so a step may send just its two bytes: FF 06 for on, FF 05 for
            // off.
            EXPECT_EQ(TakeBytes(), step.on ? QByteArray("\xFF\x06", 2) : QByteArray("\xFF\x05", 2));
            EXPECT_EQ(FilterOn, step.on);
            EXPECT_EQ(main->SpeedFreerun->isChecked(), step.on);
            EXPECT_EQ(main->Freerun1->isChecked(), step.on);
        }
    }
}

TEST_F(MainCommands, ASecondEditIsRefusedAndLeavesTheFirstAlone)
{
    IdleWindows(1);
    // The inset command is enabled only with a picture on the clipboard, and a click on a disabled
    // button would do nothing.
    SetClipboardPicture();
    main->SpeedBildimBild->click();
    ASSERT_EQ(EditWindow.data(), Window(0));
    ASSERT_EQ(EditMode, EditModeInset);
    const bool shadowBefore = ShadowTextOn;
    // Schattentext1 asks for a shadow and SpeedText for none. Whatever ShadowTextOn was before,
    // one of the two would change it if the refusal came after the flag is set.
    for (QObject* sender : std::initializer_list<QObject*>{main->Schattentext1, main->SpeedText}) {
        dialogs.shown.clear();
        main->SpeedTextClick(sender);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{QStringLiteral("Information"), EditRunning}}));
        EXPECT_EQ(EditMode, EditModeInset);
        EXPECT_EQ(ShadowTextOn, shadowBefore);
    }
    dialogs.shown.clear();
    // Loading an inset is a further way to begin an edit and has to respect the same lock.
    main->SpeedBildimbildladenClick();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(EditWindow.data(), Window(0));
}

TEST_F(MainCommands, TextCommandsChooseTheShadow)
{
    IdleWindows(1);
    const struct {
        std::function<QObject*(TMainFenster&)> sender;
        bool shadow;
    } cases[] = {
        {[](TMainFenster& m) { return m.Text1; }, false},
        {[](TMainFenster& m) { return m.SpeedText; }, false},
        {[](TMainFenster& m) { return m.Schattentext1; }, true},
        {[](TMainFenster& m) { return m.Schatten1; }, true},
    };
    for (const auto& c : cases) {
        // Starts from the opposite value, so the check passes only if the command really writes
        // the flag.
        ShadowTextOn = !c.shadow;
        main->SpeedTextClick(c.sender(*main));
        EXPECT_EQ(ShadowTextOn, c.shadow);
        ASSERT_EQ(EditWindow.data(), Window(0));
        EXPECT_EQ(EditMode, EditModeTyping);
        // Releases the edit lock; otherwise the text command of the next case would be refused.
        Window(0)->EndOpenEdit();
        ASSERT_EQ(EditWindow.data(), nullptr);
    }
}

TEST_F(MainCommands, FontDialogChangesTheTextFont)
{
    IdleWindows(1);
    QFont chosen = main->FontDialogFont;
    chosen.setPixelSize(40);
    // The answers are used up in order: the first dialog is cancelled, the second returns the 40
    // pixel font in blue.
    dialogs.fontAnswers = {std::nullopt, std::make_pair(chosen, QColor(Qt::blue))};
    const QFont before = TextFont;
    main->SpeedButton3->click();
    EXPECT_EQ(TextFont, before) << "cancelled";
    main->SpeedButton3->click();
    EXPECT_EQ(TextFont, chosen);
    EXPECT_EQ(TextFontColor, QColor(Qt::blue));
    // The accepted font is also kept as the dialog's own font, while no edit is started.
    EXPECT_EQ(main->FontDialogFont, chosen);
    EXPECT_EQ(EditWindow.data(), nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainCommands, ShadowColourChangesOnlyWhenConfirmed)
{
    const QColor yellow = ShadowColorOf(0x0000FFFF);
    EXPECT_EQ(main->Shape1->Color(), yellow);
    dialogs.colorAnswers = {std::nullopt, QColor(10, 20, 30)};
    // Either mouse button opens the colour dialog. This click uses up the cancelled answer; if it
    // did not, the left click would get it and the colour would stay yellow.
    QTest::mouseClick(main->Shape1, Qt::RightButton);
    EXPECT_EQ(main->Shape1->Color(), yellow);
    EXPECT_EQ(TextShadowColor, 0x0000FFFFu);
    QTest::mouseClick(main->Shape1, Qt::LeftButton);
    EXPECT_EQ(main->Shape1->Color(), QColor(10, 20, 30));
    // The stored value has red in the lowest byte and blue in the third: 10, 20, 30 are 0A, 14, 1E
    // in hex, which gives 001E140A. In the same way 0000FFFF is full red and green without blue,
    // hence yellow.
    EXPECT_EQ(TextShadowColor, 0x001E140Au);
}

TEST_F(MainCommands, ModeSwitchReachesTheModeButtonAndTheWatchdog)
{
    // Started by hand, because the test is about what a mode switch does to a running timer.
    // Scottie 2 has to come first: after Martin 2 has stopped the timer there would be nothing
    // left to keep running.
    main->QrmTimer1().start();
    SelectMode(4);  // Scottie 2 leaves a running watchdog running
    EXPECT_EQ(main->SpeedMode1->text(), QStringLiteral(" S2"));
    EXPECT_TRUE(main->QrmTimer1().isActive());
    EXPECT_EQ(main->QrmTimer1().interval(), 8000);
    SelectMode(2);  // Martin 2 stops it
    EXPECT_EQ(main->SpeedMode1->text(), QStringLiteral(" M2"));
    EXPECT_FALSE(main->QrmTimer1().isActive());
    EXPECT_EQ(main->QrmTimer1().interval(), 8000);
}

TEST_F(MainCommands, CommandsWithoutATargetDoNothing)
{
    StopReceiving();
    main->Closeall1Click();
    ASSERT_EQ(WindowCount(), 0);
    // Drops the bytes sent by stopping and closing, so the emptiness check below covers only the
    // commands that follow.
    TakeBytes();
    // The handlers are called directly because their controls are disabled without a window, and a
    // click would not reach them.
    main->SpeedQrmClick();
    main->Billdspeichern1Click();
    main->SpeedZwischenablage1Click();
    main->SpeedeinfuegenClick();
    main->QrmTimer1Timer();
    main->BringToFrontClick();
    EXPECT_TRUE(TakeBytes().isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(MainCommands, ClosingWhileTransmittingIsRefusedAndWritesNothing)
{
    IdleWindows(2);
    main->Senden1->trigger();
    ASSERT_TRUE(TransmitWindow);
    // Without this the start of the transmission would still be among the bytes examined at the
    // end.
    TakeBytes();
    // close() returns false when the window refuses to close. The refusal must come before each
    // step of the shutdown, so windows, settings and link are all checked for being unchanged.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{QStringLiteral("Information"),
                                 QString::fromUtf8("Sie müssen erst die Sendung beenden.")}}));
    EXPECT_EQ(WindowCount(), 2) << "no window was closed";
    EXPECT_EQ(PictureWindowCount, 2);
    EXPECT_FALSE(SettingsWritten());
    EXPECT_TRUE(ConverterLinkOpen());
    // FF 0F opens the shutdown sequence that an accepted close sends. Other bytes are allowed,
    // since the transmission goes on.
    EXPECT_FALSE(TakeBytes().contains(QByteArray("\xFF\x0F", 2)));
}

TEST_F(MainCommands, ClosingIdleWritesTheSettingsAndShutsTheConverterDown)
{
    IdleWindows(2);
    TakeBytes();
    // Changes an option just before closing, so that the written record can be told from one with
    // the old value.
    main->Multifenster1->trigger();
    main->Beenden1->trigger();
    EXPECT_FALSE(main->isVisible());
    // The order counts: FF 0F goes out first, then FF 0C, and nothing else, all before the link is
    // closed.
    EXPECT_EQ(TakeBytes(), QByteArray("\xFF\x0F\xFF\x0C", 4));
    EXPECT_FALSE(ConverterLinkOpen());
    const QByteArray settings = SettingsBytes();
    ASSERT_EQ(settings.size(), SettingsRecordSize);
    // Byte 104 of the record holds the multi-window option, and 0 means off.
    EXPECT_EQ(settings.at(104), 0) << "multi-window switched off before closing";
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
