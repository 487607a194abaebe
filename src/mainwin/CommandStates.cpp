/*
 * Decides which commands are enabled and which controls show as pressed, by editing a snapshot
 * that the caller passes in. RefreshCommands picks a rule set by transfer state, and two of the
 * three sets also look at the window's role. The rule sets are built from small steps applied in
 * sequence, where a later step may overrule an earlier one, so their order is part of the result.
 * Whatever no step touches keeps its previous value. The clipboard rules can also be called on
 * their own, and ResetCommands sets a starting position without looking at any inputs.
 */
#include "mainwin/CommandStates.h"

#include "core/Globals.h"

#include <initializer_list>

namespace {

void Enable(ControlStates& s, std::initializer_list<Command> commands, bool enabled)
{
    for (Command c : commands)
        SetCommandEnabled(s, c, enabled);
}

// Changes only the pressed or checked mark; whether the control is enabled is a separate flag.
void SetOn(ControlStates& s, Control c, bool on) { s[c].on = on; }

// Paste is left out because it also depends on the clipboard; the steps below switch it
// separately.
constexpr std::initializer_list<Command> PictureCommands = {
    Command::Save,
    Command::Copy,
    Command::Edit,
    Command::Inset,
    Command::InsetLoad,
    Command::Text,
    Command::ShadowText,
};

// With an edit running nothing may touch a picture; otherwise the picture
// commands are free and the clipboard decides the rest.
void PictureStep(ControlStates& s, const CommandInputs& in)
{
    if (in.editRunning) {
        Enable(s, PictureCommands, false);
        SetCommandEnabled(s, Command::Paste, false);
    } else {
        // Must come before the clipboard refresh: it also enables Inset, which the refresh takes
        // back when the clipboard holds no picture.
        Enable(s, PictureCommands, true);
        RefreshClipboardCommands(s, in);
    }
}

// The active window is not the one being edited: it may be saved and copied.
void FreeWindowStep(ControlStates& s, const CommandInputs& in)
{
    if (in.editInActiveWindow)
        return;
    // Runs after the picture commands were switched and partly overrules them. With an edit in
    // another window and a picture in the clipboard, Save, Copy and Paste come back on, while
    // Edit, Text and the rest stay off.
    Enable(s, {Command::Save, Command::Copy}, true);
    if (in.clip)
        SetCommandEnabled(s, Command::Paste, true);
}

// Only presses and never releases: with the filter off, both marks keep the state they had.
void PressFilterIfOn(ControlStates& s, const CommandInputs& in)
{
    if (in.filterOn) {
        SetOn(s, Control::SpeedFreerun, true);
        SetOn(s, Control::Freerun1, true);
    }
}

void Idle(ControlStates& s, const CommandInputs& in)
{
    // With one window or none the entry is left as it was, not disabled.
    if (in.pictureWindowCount > 1)
        s[Control::Closeall1].enabled = !in.editRunning;
    PictureStep(s, in);
    FreeWindowStep(s, in);
    SetOn(s, Control::SpeedEmpfang, false);
    SetCommandEnabled(s, Command::Receive, true);
    SetOn(s, Control::Empfang1, false);
    SetOn(s, Control::SpeedSenden, false);
    SetCommandEnabled(s, Command::Transmit, true);
    SetOn(s, Control::Senden1, false);
    Enable(s, {Command::Mode, Command::Filter}, true);
    PressFilterIfOn(s, in);
    // Comes last and enables Copy in every case, even when an edit runs in the active window and
    // PictureStep has just switched it off.
    Enable(s, {Command::WorkingWindow, Command::Copy}, true);
}

void Receiving(ControlStates& s, const CommandInputs& in, std::int16_t role)
{
    // The receiving window itself loses the picture commands and Transmit, while an idle window
    // beside it keeps what its edit state and the clipboard allow. Any other role changes nothing.
    if (role == RoleReceiving) {
        s[Control::Closeall1].enabled = false;
        Enable(s, {Command::Save, Command::Copy, Command::Paste}, false);
        SetOn(s, Control::Empfang1, true);
        Enable(s,
            {Command::InsetLoad, Command::Inset, Command::Text, Command::ShadowText, Command::Edit, Command::Transmit},
            false);
        SetCommandEnabled(s, Command::Filter, true);
        PressFilterIfOn(s, in);
        SetCommandEnabled(s, Command::WorkingWindow, true);
        SetOn(s, Control::SpeedEmpfang, true);
    } else if (role == RoleIdle) {
        if (in.editRunning) {
            Enable(s, PictureCommands, false);
            SetCommandEnabled(s, Command::Paste, false);
        } else {
            // The receive entry is checked only when no edit is running; otherwise its mark stays
            // as it was. Apart from that, this branch does the same as PictureStep.
            SetOn(s, Control::Empfang1, true);
            Enable(s, PictureCommands, true);
            RefreshClipboardCommands(s, in);
        }
        FreeWindowStep(s, in);
        s[Control::SpeedFreerun].enabled = true;
        if (in.filterOn) {
            SetOn(s, Control::SpeedFreerun, true);
            s[Control::Freerun1].enabled = true;
        }
    }
}

void Transmitting(ControlStates& s, const CommandInputs& in, std::int16_t role)
{
    if (role == RoleTransmitting) {
        s[Control::Closeall1].enabled = false;
        Enable(s,
            {Command::Save, Command::Copy, Command::Paste, Command::InsetLoad, Command::Inset, Command::Text,
                Command::ShadowText, Command::Edit, Command::Receive, Command::Filter},
            false);
        SetOn(s, Control::SpeedFreerun, false);
        SetCommandEnabled(s, Command::Mode, false);
        SetOn(s, Control::SpeedSenden, true);
        SetCommandEnabled(s, Command::WorkingWindow, true);
    } else if (role == RoleIdle) {
        // An idle window can still be worked on during a transmission; only Mode is locked, as it
        // is for the transmitting window.
        PictureStep(s, in);
        FreeWindowStep(s, in);
        SetCommandEnabled(s, Command::Mode, false);
    }
}

}  // namespace

CommandControls ControlsOf(Command command)
{
    switch (command) {
    case Command::Save:
        return {Control::SpeedButton1, Control::Billdspeichern1};
    case Command::Copy:
        return {Control::SpeedZwischenablage1, Control::Kopieren1};
    case Command::Paste:
        return {Control::Speedeinfuegen, Control::Einfegen1};
    case Command::FromClipboard:
        return {Control::SpeedButton2, Control::AusZwischenablage1};
    case Command::Inset:
        return {Control::SpeedBildimBild, Control::BildimBild1};
    case Command::InsetLoad:
        return {Control::SpeedBildimbildladen, Control::BildimBildladen1};
    case Command::Text:
        return {Control::SpeedText, Control::Text1};
    case Command::ShadowText:
        return {Control::Schatten1, Control::Schattentext1};
    case Command::Edit:
        return {Control::SpeedPaint3, Control::Bildbearbeiten1};
    case Command::Receive:
        return {Control::SpeedEmpfang, Control::Empfang1};
    case Command::Transmit:
        return {Control::SpeedSenden, Control::Senden1};
    case Command::Filter:
        return {Control::SpeedFreerun, Control::Freerun1};
    case Command::Mode:
        return {Control::SpeedMode1, Control::Mode1};
    case Command::Qrm:
        return {Control::SpeedQrm, Control::Qrm1};
    case Command::WorkingWindow:
        return {Control::SpeedShow, Control::Bringtofront};
    }
    // Reached only by a value without a case above. Count is the size of the state array and not a
    // valid index, so a new Command needs its own case before it is passed to SetCommandEnabled.
    return {Control::Count, Control::Count};
}

// Keeps tool button and menu entry in step. The pressed and checked marks are not touched.
void SetCommandEnabled(ControlStates& states, Command command, bool enabled)
{
    const CommandControls controls = ControlsOf(command);
    states[controls.button].enabled = enabled;
    states[controls.entry].enabled = enabled;
}

void RefreshClipboardCommands(ControlStates& s, const CommandInputs& in)
{
    if (in.clip) {
        SetCommandEnabled(s, Command::FromClipboard, true);
        // With a picture in the clipboard but no picture window, Paste and Inset are neither
        // enabled nor disabled here.
        if (in.pictureWindowCount > 0)
            Enable(s, {Command::Paste, Command::Inset}, true);
    } else {
        Enable(s, {Command::FromClipboard, Command::Paste, Command::Inset}, false);
    }
}

void ClipboardChangeRule(ControlStates& s, const CommandInputs& in)
{
    if (in.clip) {
        SetCommandEnabled(s, Command::FromClipboard, true);
        // With no edit running, Copy, Paste and Inset come on. With an edit in another window only
        // Paste does, and with an edit in the active window none of the three changes. A transfer
        // window in front also leaves them alone.
        if (in.pictureWindowCount > 0 && !in.activeIsTransferWindow) {
            if (!in.editRunning)
                Enable(s, {Command::Copy, Command::Paste, Command::Inset}, true);
            if (!in.editInActiveWindow)
                SetCommandEnabled(s, Command::Paste, true);
        }
    } else {
        SetCommandEnabled(s, Command::FromClipboard, false);
        SetCommandEnabled(s, Command::Copy, true);
        Enable(s, {Command::Paste, Command::Inset}, false);
    }
}

// Leaves Receive and Mode as the enabled pairs and switches the others off, except FromClipboard,
// which keeps what the clipboard last decided.
void ResetCommands(ControlStates& s)
{
    Enable(s,
        {Command::Save, Command::Copy, Command::Paste, Command::InsetLoad, Command::Inset, Command::Text,
            Command::ShadowText, Command::Edit},
        false);
    SetOn(s, Control::SpeedEmpfang, false);
    SetOn(s, Control::SpeedFreerun, false);
    Enable(s, {Command::Filter, Command::WorkingWindow}, false);
    SetCommandEnabled(s, Command::Receive, true);
    SetOn(s, Control::Empfang1, false);
    SetOn(s, Control::SpeedSenden, false);
    SetCommandEnabled(s, Command::Transmit, false);
    SetOn(s, Control::Senden1, false);
    SetCommandEnabled(s, Command::Mode, true);
    for (Control c : {Control::SpeedButtonBlaettern3, Control::Next1, Control::Blattern1, Control::Ueberlappend1,
             Control::Sybole1, Control::Closeall1})
        s[c].enabled = false;
    SetCommandEnabled(s, Command::Qrm, false);
}

// The role counts only while receiving or transmitting. A transfer state other than these three
// leaves the snapshot unchanged.
void RefreshCommands(ControlStates& s, const CommandInputs& in, std::int16_t role)
{
    switch (in.transferState) {
    case StateIdle:
        Idle(s, in);
        break;
    case StateReceiving:
        Receiving(s, in, role);
        break;
    case StateTransmitting:
        Transmitting(s, in, role);
        break;
    default:
        break;
    }
}
