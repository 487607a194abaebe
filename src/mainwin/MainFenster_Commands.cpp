// Command routing: each operator command either acts here or goes to the
// picture window concerned, read from the global state at the moment of the
// command, as a numbered message.
#include "mainwin/MainFenster.h"

#include "core/ColorSwatch.h"
#include "core/ConverterLink.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "editor/Editor.h"
#include "editor/Vorschau.h"
#include "pictedit/PictureFiles.h"
#include "transfer/CommandMessages.h"
#include "transfer/ScanDraw.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QToolButton>

namespace {
// Handles operator commands by opening windows, running dialogs or messaging picture windows. The
// target depends on the command: starts, saves and clipboard copies go to ActivePictureWindow,
// stops and Qrm go to TransferWindow, and inset and text edits go to EditWindow. The edit commands
// first claim EditWindow through TakeEditLock. Receive, transmit and filter ask TurnsOn for the
// direction, then bring button and menu entry to the same mark.
const QString EditRunningMessage = QStringLiteral("Sie müssen erst die Bildbearbeitung beenden.");
}

// Returns null when no window could be created. Callers that fill the new window test for this
// before they load or paste.
TScanDraw* TMainFenster::Neu1Click()
{
    TScanDraw* window = TScanDraw::Create();
    if (!window)
        return nullptr;
    MdiArea->setActiveSubWindow(window);
    window->raise();
    return window;
}

void TMainFenster::Bildladen1Click()
{
    // A path without a last part, such as "C:/pics/", opens no window even if the dialog was
    // accepted.
    if (ChoosePictureFile() && !QFileInfo(PictureFileName).fileName().isEmpty())
        OpenPictureInNewWindow();
}

void TMainFenster::OpenPictureInNewWindow()
{
    if (TScanDraw* window = Neu1Click())
        LoadPictureFile(*window);
}

void TMainFenster::Billdspeichern1Click() { SendPictureMessage(ActivePictureWindow, Msg::Save); }

void TMainFenster::SpeedButton2Click()
{
    if (TScanDraw* window = Neu1Click())
        PasteFromClipboard(*window);
}

void TMainFenster::Beenden1Click() { close(); }

void TMainFenster::SpeedZwischenablage1Click() { SendPictureMessage(ActivePictureWindow, Msg::Copy); }

void TMainFenster::SpeedeinfuegenClick() { SendPictureMessage(ActivePictureWindow, Msg::Paste); }

// At most one text or inset edit runs in the whole program: the edit lock
// goes to the active window, or the command is refused.
bool TMainFenster::TakeEditLock()
{
    if (EditWindow) {
        Dialogs().ShowMessage(MessageKind::Information, EditRunningMessage);
        return false;
    }
    EditWindow = ActivePictureWindow;
    return true;
}

void TMainFenster::SpeedBildimBildClick()
{
    if (TakeEditLock())
        SendPictureMessage(EditWindow, Msg::Inset, Param::FromClipboard);
}

void TMainFenster::SpeedBildimbildladenClick()
{
    if (TakeEditLock())
        SendPictureMessage(EditWindow, Msg::Inset, Param::FromFile);
}

void TMainFenster::SpeedTextClick(QObject* sender)
{
    if (!TakeEditLock())
        return;
    // Set only once the lock is held, so a refused click leaves the shadow setting of the running
    // edit alone.
    ShadowTextOn = sender == Schattentext1 || sender == Schatten1;
    SendPictureMessage(EditWindow, Msg::TextEntry);
}

void TMainFenster::SpeedPaint3Click()
{
    EditedPictureWindow = ActivePictureWindow;
    SendPictureMessage(EditedPictureWindow, Msg::OpenEditor);
}

void TMainFenster::SpeedButton1Click() { ShowPictureEditor(); }

void TMainFenster::SpeedButton3Click()
{
    const auto chosen = Dialogs().ChooseFont(FontDialogFont, FontDialogColor);
    // Cancelling leaves the dialog memory and the global text font unchanged.
    if (!chosen)
        return;
    FontDialogFont = chosen->first;
    FontDialogColor = chosen->second;
    TextFont = FontDialogFont;
    TextFontColor = FontDialogColor;
    if (EditWindow)
        SendPictureMessage(EditWindow, Msg::TextFont);
}

void TMainFenster::Shape1MouseUp()
{
    const auto chosen = Dialogs().ChooseColor(ColorDialogColor);
    if (!chosen)
        return;
    ColorDialogColor = *chosen;
    Shape1->SetColor(*chosen);
    TextShadowColor = BgrOf(*chosen);
}

void TMainFenster::UeberPelmar1Click()
{
    if (AboutBox)
        AboutBox->exec();
}

void TMainFenster::SStvmode1Click()
{
    if (ModeDialog)
        ModeDialog->exec();
}

bool TMainFenster::TurnsOn(QObject* sender, QToolButton* button, QAction* entry)
{
    // A latching button has already flipped when clicked arrives, so its mark is the wish.
    // BuildControls puts an entry's mark back first, so there the opposite is wanted: with
    // reception off, F4 arrives with the mark false and gives true.
    if (sender == button)
        return button->isChecked();
    return !entry->isChecked();
}

void TMainFenster::SpeedEmpfangClick(TScanDraw* sender) { SpeedEmpfangClick(static_cast<QObject*>(sender)); }

void TMainFenster::SpeedEmpfangClick(QObject* sender)
{
    if (!TurnsOn(sender, SpeedEmpfang, Empfang1)) {
        SpeedEmpfang->setChecked(false);
        Empfang1->setChecked(false);
        // Stop goes to the window that holds the transfer, which need not be the active one.
        SendPictureMessage(TransferWindow, Msg::Receive, Param::Stop);
        return;
    }
    // The pointer comparison also holds when both are null. With NewWindowPerReceive as the only
    // reason, the RX button opens a window while F4 and the menu reuse the active one.
    const bool needsNewWindow = PictureWindowCount == 0 || EditWindow.data() == ActivePictureWindow.data() ||
                                ReceiveNeedsNewWindow || (sender == SpeedEmpfang && NewWindowPerReceive);
    if (needsNewWindow)
        Neu1Click();
    // setChecked emits neither clicked nor triggered, so updating both controls does not start the
    // command again.
    SpeedEmpfang->setChecked(true);
    Empfang1->setChecked(true);
    SendPictureMessage(ActivePictureWindow, Msg::Receive, Param::Start);
}

void TMainFenster::SpeedSendenClick(QObject* sender)
{
    if (!TurnsOn(sender, SpeedSenden, Senden1)) {
        SpeedSenden->setChecked(false);
        Senden1->setChecked(false);
        SendPictureMessage(TransferWindow, Msg::Transmit, Param::Stop);
        return;
    }
    SendPictureMessage(ActivePictureWindow, Msg::Transmit, Param::Start);
    Senden1->setChecked(true);
    SpeedSenden->setChecked(true);
}

void TMainFenster::SpeedQrmClick() { SendPictureMessage(TransferWindow, Msg::Qrm); }

// The converter command goes out at once, in any transfer state.
void TMainFenster::SpeedFreerunClick(QObject* sender)
{
    // Worked out once before the marks change; asked again after setChecked, TurnsOn would give
    // the opposite answer for the menu entry.
    const bool on = TurnsOn(sender, SpeedFreerun, Freerun1);
    Freerun1->setChecked(on);
    SpeedFreerun->setChecked(on);
    FilterOn = on;
    SendCommand(on ? Cmd::FilterOn : Cmd::FilterOff);
}
