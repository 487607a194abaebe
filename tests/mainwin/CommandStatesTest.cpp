// The enabling procedures as plain functions: the summary table, the reset,
// the clipboard rules, and the inputs that leave controls untouched.
#include "mainwin/CommandStates.h"
#include "CommandExpectations.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the functions that write enabled and on flags into a ControlStates value, with no window
// involved. Each test fills a uniform start state, keeps it as before, lets one function change a
// copy, and compares the two by letter or as a whole. Starting once from all on and once from all
// off is what tells a written flag from one left alone. CommandInputs takes the transfer state,
// the window count, the two edit flags, whether the active window is the transferring one, the
// filter and the clipboard, in that order.
struct Situation {
    const char* name;
    // 256 stands for idle, 64 for receiving and 32 for transmitting, as the rows of Columns pair
    // them.
    std::int16_t transferState;
    // Handed to RefreshCommands as its own argument, next to the CommandInputs.
    std::int16_t role;
    bool editRunning;
    // Set in Columns only together with editRunning; editRunning alone means that the edit is in
    // another window.
    bool editInActiveWindow;
    bool activeIsTransferWindow;
};

// The seven columns of the summary table, with two picture windows open.
const Situation Columns[] = {
    {"idle, no edit", 256, 403, false, false, false},
    {"idle, edit elsewhere", 256, 403, true, false, false},
    {"idle, edit here", 256, 403, true, true, false},
    {"receiving window", 64, 401, false, false, true},
    {"other window while receiving", 64, 403, false, false, false},
    {"transmitting window", 32, 400, false, false, true},
    {"other window while transmitting", 32, 403, false, false, false},
};

TEST(CommandStates, SummaryTableOfRefreshCommands)
{
    // Without this check a control missing from the table would simply not be compared below.
    ExpectEveryControlListed(SummaryTable());
    for (std::size_t column = 0; column < std::size(Columns); ++column) {
        const Situation& sit = Columns[column];
        // Two values each for clipboard, filter and start state give 8 runs per column, 56 in all.
        for (bool clip : {false, true})
            for (bool filterOn : {false, true})
                for (bool startOn : {false, true}) {
                    // The window count of 2 matters for Closeall1: with a single idle window it is
                    // left untouched instead of being enabled or disabled.
                    const CommandInputs in{sit.transferState, 2, sit.editRunning, sit.editInActiveWindow,
                        sit.activeIsTransferWindow, filterOn, clip};
                    // An E cell proves a write when starting from off, a D cell when starting from
                    // on, and a - cell needs both starts. In column 4, Freerun1 has F: filter on
                    // expects true, filter off expects the start value.
                    const ControlStates before = AllStates(startOn, startOn);
                    ControlStates after = before;
                    RefreshCommands(after, in, sit.role);
                    const std::string where = std::string(sit.name) + (clip ? ", clip" : ", no clip") +
                                              (filterOn ? ", filter on" : ", filter off") +
                                              (startOn ? ", from all on" : ", from all off");
                    for (const auto& row : SummaryTable())
                        ExpectControl(row, column, before[row.control], after[row.control], clip, filterOn, where);
                }
    }
}

TEST(CommandStates, RolesThatChangeNothing)
{
    // Pairs of state and role that fit no column, such as receiving (64) with the transmitting
    // role (400). The sum 320 has both the idle and the receiving bit set, so a rule that tested
    // single bits instead of the whole value would change controls and fail here.
    const struct {
        std::int16_t state;
        std::int16_t role;
    } cases[] = {{64, 400}, {32, 401}, {0, 403}, {128, 401}, {256 + 64, 403}};
    for (const auto& c : cases) {
        for (bool startOn : {false, true}) {
            // The two flags start as opposites, so a copy from one into the other would show up.
            const ControlStates before = AllStates(startOn, !startOn);
            ControlStates after = before;
            RefreshCommands(after, CommandInputs{c.state, 2, false, false, false, true, true}, c.role);
            EXPECT_EQ(after, before) << "state " << c.state << " role " << c.role;
        }
    }
}

TEST(CommandStates, CloseAllIsLeftAloneWithOneWindowWhileIdle)
{
    // With two windows Closeall1 is enabled without an edit and disabled during one; with one
    // window neither may happen. The second call can reuse s because the first must have left the
    // entry as it was.
    for (bool startOn : {false, true}) {
        ControlStates s = AllStates(startOn, false);
        RefreshCommands(s, CommandInputs{256, 1, false, false, false, true, false}, 403);
        EXPECT_EQ(s[Control::Closeall1].enabled, startOn);
        RefreshCommands(s, CommandInputs{256, 1, true, false, false, true, false}, 403);
        EXPECT_EQ(s[Control::Closeall1].enabled, startOn);
    }
}

TEST(CommandStates, ResetLeavesTheStateWithoutWindows)
{
    // enabled / on per control; '-' untouched.
    const std::vector<ControlExpectation> rows = {
        {Control::SpeedButton1, "D", "-"},
        {Control::Billdspeichern1, "D", "-"},
        {Control::SpeedZwischenablage1, "D", "-"},
        {Control::Kopieren1, "D", "-"},
        {Control::Speedeinfuegen, "D", "-"},
        {Control::Einfegen1, "D", "-"},
        {Control::SpeedButton2, "-", "-"},
        {Control::AusZwischenablage1, "-", "-"},
        {Control::SpeedBildimBild, "D", "-"},
        {Control::BildimBild1, "D", "-"},
        {Control::SpeedBildimbildladen, "D", "-"},
        {Control::BildimBildladen1, "D", "-"},
        {Control::SpeedText, "D", "-"},
        {Control::Text1, "D", "-"},
        {Control::Schatten1, "D", "-"},
        {Control::Schattentext1, "D", "-"},
        {Control::SpeedPaint3, "D", "-"},
        {Control::Bildbearbeiten1, "D", "-"},
        {Control::SpeedEmpfang, "E", "R"},
        {Control::Empfang1, "E", "R"},
        {Control::SpeedSenden, "D", "R"},
        {Control::Senden1, "D", "R"},
        {Control::SpeedFreerun, "D", "R"},
        {Control::Freerun1, "D", "-"},
        {Control::SpeedMode1, "E", "-"},
        {Control::Mode1, "E", "-"},
        {Control::SpeedQrm, "D", "-"},
        {Control::Qrm1, "D", "-"},
        {Control::SpeedShow, "D", "-"},
        {Control::Bringtofront, "D", "-"},
        {Control::Closeall1, "D", "-"},
        {Control::Next1, "D", "-"},
        {Control::Blattern1, "D", "-"},
        {Control::SpeedButtonBlaettern3, "D", "-"},
        {Control::Ueberlappend1, "D", "-"},
        {Control::Sybole1, "D", "-"},
    };
    ExpectEveryControlListed(rows);
    for (bool startOn : {false, true}) {
        const ControlStates before = AllStates(startOn, startOn);
        ControlStates after = before;
        // The rows use just E, D, R and -, letters for which ExpectControl does not read the
        // clipboard and filter arguments, so both are passed as false.
        ResetCommands(after);
        for (const auto& row : rows)
            ExpectControl(row, 0, before[row.control], after[row.control], false, false,
                startOn ? "from all on" : "from all off");
    }
}

// One letter covers both controls of a command, the button and the menu entry. For example, E-E-
// means from clipboard and paste enabled, copy and inset as before.
struct ClipCase {
    const char* name;
    CommandInputs in;
    // Aus Zwischenablage, Kopieren, Einfügen, Bild im Bild: E, D or - (untouched)
    const char* expected;
};

void ExpectClipCommands(const ClipCase& c, const ControlStates& before, const ControlStates& after)
{
    // The order must match the letters of expected, since index i picks from both.
    const Command commands[] = {Command::FromClipboard, Command::Copy, Command::Paste, Command::Inset};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const CommandControls controls = ControlsOf(commands[i]);
        for (Control ctl : {controls.button, controls.entry}) {
            SCOPED_TRACE(std::string(c.name) + " " + ControlName(ctl));
            switch (c.expected[i]) {
            case 'E':
                EXPECT_TRUE(after[ctl].enabled);
                break;
            case 'D':
                EXPECT_FALSE(after[ctl].enabled);
                break;
            default:
                EXPECT_EQ(after[ctl].enabled, before[ctl].enabled);
            }
        }
    }
    // Nothing outside the four commands is touched.
    ControlStates rest = after;
    // The controls already judged get their old values back in rest, so the comparison that
    // follows fails on a change to some other control.
    for (Command cmd : commands) {
        rest[ControlsOf(cmd).button] = before[ControlsOf(cmd).button];
        rest[ControlsOf(cmd).entry] = before[ControlsOf(cmd).entry];
    }
    EXPECT_EQ(rest, before) << c.name;
}

TEST(CommandStates, ClipboardChangeRule)
{
    // With no window the edit and transfer flags make no difference: only the first command is
    // written. Text on the clipboard gives DEDD even while receiving, so copy is enabled although
    // nothing can be pasted.
    const ClipCase cases[] = {
        {"picture, no window", {256, 0, false, true, true, true, true}, "E---"},
        {"picture, active window receives", {64, 2, false, false, true, true, true}, "E---"},
        {"picture, no edit", {256, 2, false, false, false, true, true}, "EEEE"},
        {"picture, edit elsewhere", {256, 2, true, false, false, true, true}, "E-E-"},
        {"picture, edit here", {256, 2, true, true, false, true, true}, "E---"},
        {"text on the clipboard", {256, 2, false, false, false, true, false}, "DEDD"},
        {"text, while receiving", {64, 2, false, false, true, true, false}, "DEDD"},
    };
    for (const auto& c : cases)
        for (bool startOn : {false, true}) {
            const ControlStates before = AllStates(startOn, startOn);
            ControlStates after = before;
            ClipboardChangeRule(after, c.in);
            ExpectClipCommands(c, before, after);
        }
}

TEST(CommandStates, RefreshClipboardCommands)
{
    // Copy has - in each row, unlike under the rule above: without a picture the letters are D-DD
    // here and DEDD there.
    const ClipCase cases[] = {
        {"picture, no window", {256, 0, false, true, true, true, true}, "E---"},
        {"picture, one window", {256, 1, false, false, false, true, true}, "E-EE"},
        {"no picture", {256, 3, false, false, false, true, false}, "D-DD"},
    };
    for (const auto& c : cases)
        for (bool startOn : {false, true}) {
            const ControlStates before = AllStates(startOn, startOn);
            ControlStates after = before;
            RefreshClipboardCommands(after, c.in);
            ExpectClipCommands(c, before, after);
        }
}

}  // namespace
