// Which of the main window's commands the operator may use: the four
// enabling procedures as plain functions of their inputs. They work on a
// snapshot of the control states (read from the controls before a call and
// written back after it), so a state that a procedure leaves alone keeps its
// last value, exactly as the controls themselves would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Every control that an enabling procedure switches. A tool button and its
// menu entry are two controls with their own states.
enum class Control : std::uint8_t {
    SpeedButton1,
    Billdspeichern1,  // Bild speichern
    SpeedZwischenablage1,
    Kopieren1,  // Kopieren
    Speedeinfuegen,
    Einfegen1,  // Einfügen
    SpeedButton2,
    AusZwischenablage1,  // Aus Zwischenablage
    SpeedBildimBild,
    BildimBild1,  // Bild im Bild
    SpeedBildimbildladen,
    BildimBildladen1,  // Bild im Bild laden
    SpeedText,
    Text1,  // Text
    Schatten1,
    Schattentext1,  // Schattentext
    SpeedPaint3,
    Bildbearbeiten1,  // Bild bearbeiten
    SpeedEmpfang,
    Empfang1,  // Empfang (latching / check)
    SpeedSenden,
    Senden1,  // Senden (latching / check)
    SpeedFreerun,
    Freerun1,  // Filter (latching / check)
    SpeedMode1,
    Mode1,  // Mode (Mode1 is the whole menu)
    SpeedQrm,
    Qrm1,  // Qrm
    SpeedShow,
    Bringtofront,  // Arbeitsfenster
    Closeall1,
    Next1,
    Blattern1,
    SpeedButtonBlaettern3,
    Ueberlappend1,
    Sybole1,
    Count
};

inline constexpr std::size_t ControlCount = static_cast<std::size_t>(Control::Count);

// Enabled, and pressed (tool button) or checked (menu entry).
struct ControlState {
    bool enabled = false;
    bool on = false;
    bool operator==(const ControlState&) const = default;
};

class ControlStates {
public:
    ControlState& operator[](Control c) { return states_[static_cast<std::size_t>(c)]; }
    const ControlState& operator[](Control c) const { return states_[static_cast<std::size_t>(c)]; }
    bool operator==(const ControlStates&) const = default;

private:
    std::array<ControlState, ControlCount> states_{};
};

// A command of both a tool button and a menu entry, switched as a pair.
enum class Command : std::uint8_t {
    Save,
    Copy,
    Paste,
    FromClipboard,
    Inset,
    InsetLoad,
    Text,
    ShadowText,
    Edit,
    Receive,
    Transmit,
    Filter,
    Mode,
    Qrm,
    WorkingWindow,
};

struct CommandControls {
    Control button;
    Control entry;
};
CommandControls ControlsOf(Command command);

// Enables or disables both controls of a command.
void SetCommandEnabled(ControlStates& states, Command command, bool enabled);

// What the procedures look at, read from the global state at the call.
struct CommandInputs {
    std::int16_t transferState = 256;
    std::int16_t pictureWindowCount = 0;
    bool editRunning = false;             // EditWindow is not none
    bool editInActiveWindow = false;      // EditWindow = ActivePictureWindow (both none counts)
    bool activeIsTransferWindow = false;  // TransferWindow = ActivePictureWindow (both none counts)
    bool filterOn = true;
    bool clip = false;  // the clipboard holds a picture
};

void RefreshClipboardCommands(ControlStates& states, const CommandInputs& in);
void ClipboardChangeRule(ControlStates& states, const CommandInputs& in);
void ResetCommands(ControlStates& states);
// The commands for the transfer state as seen from a window in this role.
void RefreshCommands(ControlStates& states, const CommandInputs& in, std::int16_t role);
