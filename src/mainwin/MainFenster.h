// TMainFenster: the program's frame. An MDI area holds the picture windows;
// the tool bar and the menus are where every operator command arrives. A
// command that concerns one picture goes to its picture window as a numbered
// message; everything else (new windows, dialogs, options, window management,
// the start-up sequence and the orderly shutdown) happens here.
//
// The handlers are split by concern: MainFenster.cpp (creation, first paint,
// closing), MainFenster_Controls.cpp (tool bar and menu bar),
// MainFenster_Commands.cpp (command routing), MainFenster_Enabling.cpp
// (command states, clipboard watch), MainFenster_Windows.cpp (window
// management, options, timers).
#pragma once

#include "core/ModeTable.h"
#include "mainwin/CommandStates.h"
#include "pictedit/EditCommands.h"
#include "transfer/MainWindowLink.h"

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

class ColorSwatch;
class QAction;
class QFrame;
class QMdiArea;
class QMenu;
class QToolButton;
class TScanDraw;

class TMainFenster : public QMainWindow, public MainWindowLink, public ModeControls, public EditCommandControls {
    Q_OBJECT
public:
    explicit TMainFenster(QWidget* parent = nullptr);
    ~TMainFenster() override;

    // --- Components ---------------------------------------------------------------
    QFrame* Panel1 = nullptr;
    QMdiArea* MdiArea = nullptr;
    QToolButton* SpeedButtonExit1 = nullptr;
    QToolButton* SpeedButtonLaden1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButtonNeu2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedZwischenablage1 = nullptr;
    QToolButton* Speedeinfuegen = nullptr;
    QToolButton* SpeedMode1 = nullptr;
    QToolButton* SpeedShow = nullptr;
    QToolButton* SpeedEmpfang = nullptr;
    QToolButton* SpeedSenden = nullptr;
    QToolButton* SpeedQrm = nullptr;
    QToolButton* SpeedFreerun = nullptr;
    QToolButton* SpeedBildimbildladen = nullptr;
    QToolButton* SpeedBildimBild = nullptr;
    QToolButton* SpeedText = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* Schatten1 = nullptr;
    QToolButton* SchattenFarbe1 = nullptr;
    ColorSwatch* Shape1 = nullptr;
    QToolButton* SpeedPaint3 = nullptr;
    QToolButton* SpeedButtonBlaettern3 = nullptr;

    QMenu* Datei1 = nullptr;
    QAction* Neu1 = nullptr;
    QAction* Bildladen1 = nullptr;
    QAction* Billdspeichern1 = nullptr;
    QAction* AusZwischenablage1 = nullptr;
    QAction* Beenden1 = nullptr;
    QMenu* Bearbeiten1 = nullptr;
    QAction* Kopieren1 = nullptr;
    QAction* Einfegen1 = nullptr;
    QAction* BildimBild1 = nullptr;
    QAction* BildimBildladen1 = nullptr;
    QAction* Bildbearbeiten1 = nullptr;
    QAction* Text1 = nullptr;
    QAction* Schattentext1 = nullptr;
    QMenu* Option1 = nullptr;
    QAction* FreiBildimBild1 = nullptr;
    QAction* Bildformat4x31 = nullptr;
    QAction* NeuRxein = nullptr;
    QAction* AutoFenster = nullptr;
    QAction* Multifenster1 = nullptr;
    QAction* Fensterberlappen1 = nullptr;
    QMenu* Fenstergre1 = nullptr;
    QAction* Normal1 = nullptr;
    QAction* Milttel1 = nullptr;
    QAction* Gro2 = nullptr;
    QAction* Rufzeichen1 = nullptr;
    QMenu* Info1 = nullptr;
    QAction* UeberPelmar1 = nullptr;
    QMenu* Betrieb1 = nullptr;
    QAction* Senden1 = nullptr;
    QAction* Empfang1 = nullptr;
    QAction* Qrm1 = nullptr;
    QAction* Freerun1 = nullptr;
    QMenu* Mode1 = nullptr;
    QAction* SStvmode1 = nullptr;
    QMenu* Window1 = nullptr;
    QAction* Ueberlappend1 = nullptr;
    QAction* Sybole1 = nullptr;
    QAction* Closeall1 = nullptr;
    QAction* Blattern1 = nullptr;
    QAction* Next1 = nullptr;
    QAction* Bringtofront = nullptr;

    QTimer Timer1;         // cycling, 3000 ms
    bool Started = false;  // the first paint has run

    // The font dialog's font and colour, and the colour dialog's colour.
    QFont FontDialogFont;
    QColor FontDialogColor;
    QColor ColorDialogColor;

    // The dialogs this window opens; the program's start creates them.
    // Each runs modally; a missing one makes its command do nothing.
    QDialog* AboutBox = nullptr;     // TBtnBottomDlg1
    QDialog* SetupDialog = nullptr;  // TSetup1, deleted after it closed
    QDialog* ModeDialog = nullptr;   // TForm3
    // Ends the program at once with an exit code (the start-up dialog's
    // "&Abbruch"); QCoreApplication::exit unless replaced.
    std::function<void(int)> ExitProgram;

    // --- Commands (Sender: the control used, a picture window or this window) -----
    TScanDraw* Neu1Click() override;
    void Bildladen1Click();
    void Billdspeichern1Click();
    void SpeedButton2Click();
    void Beenden1Click();
    void SpeedZwischenablage1Click();
    void SpeedeinfuegenClick();
    void SpeedBildimBildClick();
    void SpeedBildimbildladenClick();
    void SpeedPaint3Click();
    void SpeedTextClick(QObject* sender);
    void SpeedButton3Click();
    void Shape1MouseUp();
    void UeberPelmar1Click();
    void SpeedSendenClick(QObject* sender);
    void SpeedEmpfangClick(QObject* sender);
    void SpeedEmpfangClick(TScanDraw* sender) override;
    void SpeedQrmClick();
    void SpeedFreerunClick(QObject* sender);
    void SStvmode1Click();
    void SpeedButton1Click() override;
    void OpenPictureInNewWindow() override;

    // --- Window management and options ----------------------------------------------
    void ToggleOption(QAction* entry, bool& flag);
    void Normal1Click();
    void Milttel1Click();
    void Gro2Click();
    void Ueberlappend1Click();
    void Sybole1Click();
    void Next1Click();
    void Blattern1Click();
    void Timer1Timer();
    void BringToFrontClick();
    void Closeall1Click();
    void QrmTimer1Timer();
    // "Groß" only on screens wider than 640 pixels; a size of 300 falls back to 200.
    void ApplyScreenWidthRule(int screenWidth);

    // --- Start and end ------------------------------------------------------------------
    // The steps of the first paint: start-up dialog, check marks, reception on, font.
    void FormPaint();
    // Asks the picture windows, writes the settings, shuts the converter down;
    // false when a window refuses.
    bool FormCloseQuery();
    // Clipboard content changed (the editor is told, then the clipboard rule).
    void ClipboardChanged();

    // --- Command states -----------------------------------------------------------------
    ControlStates ReadControlStates() const;
    void WriteControlStates(const ControlStates& states);
    CommandInputs CurrentInputs() const;
    void RefreshClipboardCommands();

    // MainWindowLink
    QMdiArea* PictureArea() override;
    void RefreshCommands(std::int16_t role) override;
    void ResetCommands() override;
    void EnableWindowCommands() override;
    void SetTextCommandsEnabled(bool enabled) override;
    void SetQrmCommandsEnabled(bool enabled) override;
    Watchdog& EndWatchdog() override { return *this; }

    // ModeControls
    void SetModeCaption(const QString& label) override;
    void StartWatchdog() override;
    void StopWatchdog() override;
    void SetWatchdogInterval(int ms) override;
    // The watchdog's timer itself.
    QTimer& QrmTimer1() { return qrmTimer_; }

    // EditCommandControls
    void SetEditCommandEnabled(EditCommandControls::Command command, bool enabled) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ControlRef {
        QToolButton* button = nullptr;
        QAction* entry = nullptr;
        QMenu* menu = nullptr;  // Mode1 is a whole menu
    };

    void SetControlEnabled(Control control, bool enabled);
    void SetPairEnabled(::Command command, bool enabled);
    void BuildControls();
    void FillWindowMenu();
    void FormCreate();
    bool TakeEditLock();
    void ApplyWindowSize(std::int16_t code);
    void QueueScreenWidthRule();
    int ScreenWidth() const;
    // Receive, transmit and filter are switched on or off by the button's new
    // pressed state, or, for any other sender, by the entry's check mark.
    static bool TurnsOn(QObject* sender, QToolButton* button, QAction* entry);

    std::array<ControlRef, ControlCount> controls_{};
    QTimer qrmTimer_;
    QList<QAction*> windowListEntries_;
    bool firstPaintQueued_ = false;
    bool screenRuleQueued_ = false;
};
