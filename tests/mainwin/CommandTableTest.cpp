// The summary table of the enabling rules, seen on the real controls: two
// real picture windows in each situation, an edit started as the operator
// starts it, a real reception and transmission on the in-memory link.
#include "CommandExpectations.h"
#include "MainFensterFixture.h"

#include <functional>
#include <string>

namespace {

// Checks the enabling rules on the controls of a running main window instead of on plain values.
// The helpers open two windows and start an edit, a reception or a transmission through the main
// window's own commands, always activating the wanted window first because those commands act on
// the active one. The tests then overwrite the control states, activate a window or change the
// clipboard, and read the controls back. The letters come from the same SummaryTable as in the
// plain tests, so both must agree with it.
class CommandTableTest : public MainFensterTest {
public:
    // Window A (index 0) and window B (index 1), both idle.
    void TwoWindows()
    {
        IdleWindows(2);
        a = Window(0);
        b = Window(1);
    }
    // The edit lock taken by the text command on window A.
    void TextEditIn(TScanDraw* window)
    {
        Activate(window);
        // The sender decides about the shadow; SpeedText stands for text without one.
        main->SpeedTextClick(main->SpeedText);
        // A failed fatal check leaves only this helper, so the calling test goes on with its next
        // statement.
        ASSERT_EQ(EditWindow.data(), window);
    }
    void ReceiveIn(TScanDraw* window)
    {
        Activate(window);
        // The menu entry is used because the button opens a new window when NewWindowPerReceive is
        // on.
        main->Empfang1->trigger();
        ASSERT_EQ(ReceiveWindow.data(), window);
        ASSERT_EQ(WindowCount(), 2) << "receiving started in the active window";
    }
    void TransmitFrom(TScanDraw* window)
    {
        Activate(window);
        main->Senden1->trigger();
        ASSERT_EQ(TransmitWindow.data(), window);
    }

    // Null until TwoWindows runs, which has to be repeated after each StartMain.
    TScanDraw* a = nullptr;
    TScanDraw* b = nullptr;
};

TEST_F(CommandTableTest, SummaryTableOnRealWindows)
{
    struct Column {
        const char* name;
        // The test is passed in rather than captured, so t.a is read when the step runs, after
        // TwoWindows has set it.
        std::function<void(CommandTableTest&)> arrange;
        bool activateB;  // the window that is activated: B, else A
    };
    // The rows must keep the order of the SummaryTable columns, since one index serves both.
    // Window A gets the edit or transfer, and activating A or B chooses the viewpoint: the same
    // reception serves column 3 seen from A and column 4 seen from B.
    const Column columns[] = {
        {"idle, no edit", [](CommandTableTest&) {}, true},
        {"idle, edit elsewhere", [](CommandTableTest& t) { t.TextEditIn(t.a); }, true},
        {"idle, edit here", [](CommandTableTest& t) { t.TextEditIn(t.a); }, false},
        {"receiving window", [](CommandTableTest& t) { t.ReceiveIn(t.a); }, false},
        {"other window while receiving", [](CommandTableTest& t) { t.ReceiveIn(t.a); }, true},
        {"transmitting window", [](CommandTableTest& t) { t.TransmitFrom(t.a); }, false},
        {"other window while transmitting", [](CommandTableTest& t) { t.TransmitFrom(t.a); }, true},
    };
    ExpectEveryControlListed(SummaryTable());
    for (std::size_t column = 0; column < std::size(columns); ++column) {
        TwoWindows();
        columns[column].arrange(*this);
        TScanDraw* target = columns[column].activateB ? b : a;
        // A clipboard change switches controls by itself, so it has to come before the uniform
        // start state is written.
        for (bool clip : {false, true}) {
            if (clip)
                SetClipboardPicture();
            else
                SetClipboardText();
            for (bool filterOn : {false, true})
                for (bool startOn : {false, true}) {
                    FilterOn = filterOn;
                    main->WriteControlStates(AllStates(startOn, startOn));
                    // Read back rather than assumed, so a - cell is compared with what the real
                    // control actually held. The loop below insists on the start value for the
                    // enabled flag only.
                    const ControlStates before = main->ReadControlStates();
                    for (std::size_t i = 0; i < ControlCount; ++i)
                        ASSERT_EQ(before[static_cast<Control>(i)].enabled, startOn) << "every control takes its state";
                    Activate(target);
                    // The target is the same for all eight passes of a column and is already
                    // active from the second one on. The direct call makes the refresh run in each
                    // pass without relying on a change of activation.
                    target->FormActivate();
                    const ControlStates after = main->ReadControlStates();
                    const std::string where = std::string(columns[column].name) + (clip ? ", clip" : "") +
                                              (filterOn ? ", filter on" : ", filter off") +
                                              (startOn ? ", from all on" : ", from all off");
                    for (const auto& row : SummaryTable())
                        ExpectControl(row, column, before[row.control], after[row.control], clip, filterOn, where);
                }
        }
        StartMain();  // a clean start for the next column
    }
}

TEST_F(CommandTableTest, ActivatingTheReceivingWindowAgainLocksItsPicture)
{
    TwoWindows();
    ReceiveIn(a);
    // Window B gets its picture commands enabled, so the return to A has to disable them anew;
    // without this detour the checks on A could pass on leftover states.
    Activate(b);
    EXPECT_TRUE(main->SpeedText->isEnabled());
    EXPECT_TRUE(main->Billdspeichern1->isEnabled());
    Activate(a);
    EXPECT_FALSE(main->SpeedText->isEnabled());
    EXPECT_FALSE(main->Billdspeichern1->isEnabled());
    EXPECT_FALSE(main->Senden1->isEnabled()) << "no transmission while receiving";
    EXPECT_TRUE(main->Mode1->menuAction()->isEnabled());
}

TEST_F(CommandTableTest, EditInOneWindowKeepsEditsLockedInTheOther)
{
    TwoWindows();
    // Needed so that a disabled BildimBild1 can only come from the edit lock and not from a
    // clipboard without a picture.
    SetClipboardPicture();
    TextEditIn(a);
    Activate(b);
    EXPECT_TRUE(main->SpeedButton1->isEnabled());
    EXPECT_TRUE(main->Kopieren1->isEnabled());
    for (QAction* entry : {main->Text1, main->Schattentext1, main->BildimBild1, main->BildimBildladen1})
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
}

TEST_F(CommandTableTest, NoWindowLeavesOnlyTheFreeCommands)
{
    IdleWindows(2);
    main->Closeall1Click();
    ASSERT_EQ(WindowCount(), 0);
    for (QAction* entry :
        {main->Billdspeichern1, main->Kopieren1, main->Einfegen1, main->BildimBild1, main->BildimBildladen1,
            main->Bildbearbeiten1, main->Text1, main->Schattentext1, main->Senden1, main->Freerun1, main->Qrm1,
            main->Bringtofront, main->Ueberlappend1, main->Sybole1, main->Closeall1, main->Blattern1, main->Next1})
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    // Of these only Empfang1 belongs to the controls in the table; the reset enables it, while the
    // others lie outside the enabling rules.
    for (QAction* entry : {main->Neu1, main->Bildladen1, main->Beenden1, main->Empfang1, main->SStvmode1,
             main->UeberPelmar1, main->Normal1, main->Milttel1, main->Multifenster1})
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    EXPECT_TRUE(main->Mode1->menuAction()->isEnabled());
    EXPECT_TRUE(main->SpeedButton3->isEnabled());
    // AusZwischenablage1 follows the clipboard even with no window open, as no other command of
    // the rule does.
    SetClipboardPicture();
    EXPECT_TRUE(main->AusZwischenablage1->isEnabled());
    SetClipboardText();
    EXPECT_FALSE(main->AusZwischenablage1->isEnabled());
}

TEST_F(CommandTableTest, ClipboardChangesFollowTheRule)
{
    TwoWindows();
    ReceiveIn(a);  // the active window receives
    // Everything starts disabled so that each enabling by the clipboard change is visible; no
    // window is activated in between.
    main->WriteControlStates(AllStates(false, false));
    SetClipboardPicture();
    EXPECT_TRUE(main->SpeedButton2->isEnabled());
    EXPECT_TRUE(main->AusZwischenablage1->isEnabled());
    EXPECT_FALSE(main->Einfegen1->isEnabled()) << "only Aus Zwischenablage while the active window receives";
    EXPECT_FALSE(main->Kopieren1->isEnabled());

    // The opposite start makes the disabling visible. Copy stays enabled because text takes away
    // only the commands that need a picture.
    main->WriteControlStates(AllStates(true, false));
    SetClipboardText();
    EXPECT_FALSE(main->AusZwischenablage1->isEnabled());
    EXPECT_FALSE(main->Einfegen1->isEnabled());
    EXPECT_FALSE(main->BildimBild1->isEnabled());
    EXPECT_TRUE(main->Kopieren1->isEnabled());
}

}  // namespace
