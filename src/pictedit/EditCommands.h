// The main-window commands an edit in a picture window switches: it disables
// them while it runs and enables them again when it ends. Each command stands
// for its tool button and its menu entry together; CloseAll is the menu
// entry "&Alle löschen". Text and Schattentext go through
// MainWindowLink::SetTextCommandsEnabled. The main window implements this
// and installs itself.
#pragma once

class EditCommandControls {
public:
    enum class Command {
        CloseAll,   // Closeall1
        Save,       // SpeedButton1, Billdspeichern1
        Copy,       // SpeedZwischenablage1, Kopieren1
        Paste,      // Speedeinfuegen, Einfegen1
        Inset,      // SpeedBildimBild, BildimBild1
        InsetLoad,  // SpeedBildimbildladen, BildimBildladen1
        Edit,       // SpeedPaint3, Bildbearbeiten1
    };

    virtual ~EditCommandControls() = default;
    virtual void SetEditCommandEnabled(Command command, bool enabled) = 0;
};

// The controls in use, or null while no main window has installed itself.
EditCommandControls* EditCommands();
void SetEditCommandControls(EditCommandControls* controls);
