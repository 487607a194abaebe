// Command states: the enabling procedures run on a snapshot read from the
// controls and written back, so a control no rule touches keeps its state.
#include "mainwin/MainFenster.h"

#include "core/Globals.h"
#include "pictedit/PictureFiles.h"
#include "transfer/CommandMessages.h"
#include "transfer/ScanDraw.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

// Carries command states between the controls and the enabling rules. The refresh methods follow
// one path: read a snapshot of the controls, let a rule function change it, using CurrentInputs
// where it needs the program state, and write the snapshot back. The direct setters skip the rules
// and switch single controls or button and entry pairs. Both ways reach the widgets through
// controls_, so BuildControls must have filled it first.
ControlStates TMainFenster::ReadControlStates() const
{
    ControlStates states;
    for (std::size_t i = 0; i < ControlCount; ++i) {
        const ControlRef& ref = controls_[i];
        ControlState& s = states[static_cast<Control>(i)];
        if (ref.button) {
            // Its own state, whatever its parents' is.
            s.enabled = !ref.button->testAttribute(Qt::WA_ForceDisabled);
            s.on = ref.button->isChecked();
        } else if (ref.entry) {
            s.enabled = ref.entry->isEnabled();
            s.on = ref.entry->isChecked();
        } else if (ref.menu) {
            s.enabled = ref.menu->menuAction()->isEnabled();
        }
    }
    return states;
}

// Takes the slots in the same button, entry, menu order as the read. Setting a mark here runs no
// command, since setChecked emits neither clicked nor triggered.
void TMainFenster::WriteControlStates(const ControlStates& states)
{
    for (std::size_t i = 0; i < ControlCount; ++i) {
        const ControlRef& ref = controls_[i];
        const ControlState& s = states[static_cast<Control>(i)];
        if (ref.button) {
            ref.button->setEnabled(s.enabled);
            // Plain controls have no mark to restore, so the snapshot's value is applied to
            // checkable ones alone.
            if (ref.button->isCheckable())
                ref.button->setChecked(s.on);
        } else if (ref.entry) {
            ref.entry->setEnabled(s.enabled);
            if (ref.entry->isCheckable())
                ref.entry->setChecked(s.on);
        } else if (ref.menu) {
            ref.menu->menuAction()->setEnabled(s.enabled);
        }
    }
}

CommandInputs TMainFenster::CurrentInputs() const
{
    CommandInputs in;
    in.transferState = TransferState;
    in.pictureWindowCount = PictureWindowCount;
    in.editRunning = !EditWindow.isNull();
    // Also true when both pointers are null, that is with no edit and no active window;
    // editRunning tells the two cases apart. The comparison below behaves the same way.
    in.editInActiveWindow = EditWindow.data() == ActivePictureWindow.data();
    in.activeIsTransferWindow = TransferWindow.data() == ActivePictureWindow.data();
    in.filterOn = FilterOn;
    in.clip = ClipboardHoldsPicture();
    return in;
}

// The leading :: in the body is needed: inside the class the plain name means this method, not the
// rule function that works on the snapshot.
void TMainFenster::RefreshCommands(std::int16_t role)
{
    ControlStates states = ReadControlStates();
    ::RefreshCommands(states, CurrentInputs(), role);
    WriteControlStates(states);
}

void TMainFenster::ResetCommands()
{
    ControlStates states = ReadControlStates();
    ::ResetCommands(states);
    WriteControlStates(states);
}

void TMainFenster::RefreshClipboardCommands()
{
    ControlStates states = ReadControlStates();
    ::RefreshClipboardCommands(states, CurrentInputs());
    WriteControlStates(states);
}

void TMainFenster::ClipboardChanged()
{
    SendEditorMessage(EditorWindow, Msg::ClipboardChanged);
    ControlStates states = ReadControlStates();
    ClipboardChangeRule(states, CurrentInputs());
    WriteControlStates(states);
}

// Switches whatever the slot holds. A slot that BuildControls left empty is passed over silently.
void TMainFenster::SetControlEnabled(Control control, bool enabled)
{
    const ControlRef& ref = controls_[static_cast<std::size_t>(control)];
    if (ref.button)
        ref.button->setEnabled(enabled);
    if (ref.entry)
        ref.entry->setEnabled(enabled);
    if (ref.menu)
        ref.menu->menuAction()->setEnabled(enabled);
}

// Button and entry have separate slots, so both must be set to keep tool bar and menu in
// agreement.
void TMainFenster::SetPairEnabled(::Command command, bool enabled)
{
    SetControlEnabled(ControlsOf(command).button, enabled);
    SetControlEnabled(ControlsOf(command).entry, enabled);
}

// Only switches on. A later snapshot rule may change the same controls again.
void TMainFenster::EnableWindowCommands()
{
    for (Control c : {Control::Closeall1, Control::Bringtofront, Control::Next1, Control::Blattern1,
             Control::Ueberlappend1, Control::Sybole1, Control::SpeedButtonBlaettern3})
        SetControlEnabled(c, true);
}

void TMainFenster::SetTextCommandsEnabled(bool enabled)
{
    SetPairEnabled(::Command::Text, enabled);
    SetPairEnabled(::Command::ShadowText, enabled);
}

void TMainFenster::SetQrmCommandsEnabled(bool enabled) { SetPairEnabled(::Command::Qrm, enabled); }

// Translates the editing side's command names into this window's controls. With no default branch,
// a value outside the list changes nothing.
void TMainFenster::SetEditCommandEnabled(EditCommandControls::Command command, bool enabled)
{
    using C = EditCommandControls::Command;
    switch (command) {
    case C::CloseAll:
        // Closing all windows has a menu entry but no tool button, so one control is set instead
        // of a pair.
        SetControlEnabled(Control::Closeall1, enabled);
        return;
    case C::Save:
        SetPairEnabled(::Command::Save, enabled);
        return;
    case C::Copy:
        SetPairEnabled(::Command::Copy, enabled);
        return;
    case C::Paste:
        SetPairEnabled(::Command::Paste, enabled);
        return;
    case C::Inset:
        SetPairEnabled(::Command::Inset, enabled);
        return;
    case C::InsetLoad:
        SetPairEnabled(::Command::InsetLoad, enabled);
        return;
    case C::Edit:
        SetPairEnabled(::Command::Edit, enabled);
        return;
    }
}
