// What picture windows need of the main window: the command enabling, new
// windows, the QRM controls and watchdog, the receive command and the editor.
// TMainFenster implements it and installs itself; a picture window never
// includes the main window's header.
#pragma once

#include <QtGlobal>

#include <cstdint>

class QMdiArea;
class TScanDraw;
class Watchdog;

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The MDI area that picture windows are created in.
    virtual QMdiArea* PictureArea() = 0;

    // Command enabling for a window in this role (403, 401, 400) and for no window.
    virtual void RefreshCommands(std::int16_t role) = 0;
    virtual void ResetCommands() = 0;
    // The window-management commands, enabled when the second window opens.
    virtual void EnableWindowCommands() = 0;
    // Tool button "Text [F11]", menu items "&Text" and "&Schattentext",
    // tool button "Schattentext [F12]".
    virtual void SetTextCommandsEnabled(bool enabled) = 0;
    // Menu item "&Qrm" and tool button "Qrm [F7]".
    virtual void SetQrmCommandsEnabled(bool enabled) = 0;
    // The end-of-picture watchdog.
    virtual Watchdog& EndWatchdog() = 0;

    // "&Neu": a new picture window, shown in front and active when it returns.
    virtual TScanDraw* Neu1Click() = 0;
    // The receive command with a picture window as sender.
    virtual void SpeedEmpfangClick(TScanDraw* sender) = 0;
    // Shows the picture editor modally (message 1229).
    virtual void SpeedButton1Click() = 0;
    // A new window loading PictureFileName (file drop).
    virtual void OpenPictureInNewWindow() = 0;
};

// The main window in use, or null before it exists (and in tests without one).
MainWindowLink* MainWindow();
void SetMainWindowLink(MainWindowLink* link);
// The QRM commands of the main window in use; nothing without one.
void SetQrmCommandsOfMainWindow(bool enabled);
