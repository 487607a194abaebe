// Transfer control: starting and stopping a reception or a transmission, the
// end of a received picture, the QRM undo and the 50 ms tick that drives both.
#include "transfer/ScanDraw.h"

#include "core/ConverterLink.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/Watchdog.h"
#include "transfer/MainWindowLink.h"

namespace {

std::function<QTime()>& Clock()
{
    static std::function<QTime()> clock;
    return clock;
}

QTime TimeOfDay() { return Clock() ? Clock()() : QTime::currentTime(); }

void StopWatchdog()
{
    if (MainWindowLink* main = MainWindow())
        main->EndWatchdog().StopWatchdog();
}

void RefreshCommandsFor(std::int16_t role)
{
    if (MainWindowLink* main = MainWindow())
        main->RefreshCommands(role);
}

void FreshShadowPicture()
{
    if (ShadowPicture)
        ShadowPicture->fill(Qt::black);
    else
        ShadowPicture = NewPicture();
}

}  // namespace

void TScanDraw::SetClock(std::function<QTime()> clock) { Clock() = std::move(clock); }

void TScanDraw::TransferTick()
{
    const std::optional<LineLayout> layout = LayoutOfMode(ModeId);
    if (!layout)
        return;
    if (Role == RoleTransmitting)
        TransmitTick(*layout);
    else if (Role == RoleReceiving)
        ReceiveTick(*layout);
}

void TScanDraw::StartReceive()
{
    ReceiveNeedsNewWindow = false;
    ShadowPicture = NewPicture();
    TransferState = StateReceiving;
    Role = RoleReceiving;
    RefreshCommandsFor(RoleReceiving);
    DisplayRow = TxColumn = CurrentLine = RxCount = ShadowRow = 0;
    TransferWindow = this;
    ReceiveWindow = this;
    ShadowActive = false;
    setWindowTitle(Title + QStringLiteral(" Empfang"));
    FlushTransmitQueue();
    FlushReceiveQueue();
    SendCommand(Cmd::RxStart);
    ModeTimer1.start();
}

// A window created while NextWindowReceives is set takes over the reception
// that the previous window has just handed on.
void TScanDraw::BecomeReceiving()
{
    NextWindowReceives = false;
    SendCommand(Cmd::RxStart);
    TransferState = StateReceiving;
    Role = RoleReceiving;
    RefreshCommandsFor(RoleReceiving);
    DisplayRow = TxColumn = CurrentLine = ProgressTicks = RxCount = ShortLines = ShadowRow = 0;
    SetQrmCommandsOfMainWindow(false);
    ShadowActive = false;
    TransferWindow = this;
    ReceiveWindow = this;
    setWindowTitle(Title + QStringLiteral(" Empfang"));
    if (!ShadowPicture)
        ShadowPicture = NewPicture();
    ModeTimer1.start();
}

void TScanDraw::StopReceive()
{
    // Only the receiving window has a reception to stop; anywhere else the
    // stop would tear down another window's transfer.
    if (ReceiveWindow != this || Role != RoleReceiving)
        return;
    ModeTimer1.stop();
    FlushTransmitQueue();
    FlushReceiveQueue();
    SendCommand(Cmd::RxStop);
    StopWatchdog();
    SetQrmCommandsOfMainWindow(false);
    LeaveTransfer();
    TxColumn = CurrentLine = RxCount = DisplayRow = 0;
    RefreshCommandsFor(RoleIdle);
    // An idle window shows its title, not " Empfang"; the time stamp follows.
    setWindowTitle(Title);
    AppendTimeStamp();
    ShadowPicture.reset();
}

void TScanDraw::EndOfPicture()
{
    // A late watchdog must not start a reception out of an idle window.
    if (ReceiveWindow != this || Role != RoleReceiving)
        return;
    if (!MultiWindow) {
        StopWatchdog();
        AppendTimeStamp();
        FormPaint();
        SendCommand(Cmd::RxStop);
        CurrentLine = DisplayRow = ShadowRow = TxColumn = 0;
        SendCommand(Cmd::RxStart);
        ShadowActive = false;
        SetQrmCommandsOfMainWindow(false);
        FreshShadowPicture();
        return;
    }
    ModeTimer1.stop();
    StopWatchdog();
    AppendTimeStamp();
    SendCommand(Cmd::RxStop);
    SetQrmCommandsOfMainWindow(false);
    LeaveTransfer();
    RefreshCommandsFor(RoleIdle);
    FreshShadowPicture();
    NextWindowReceives = true;
    FormPaint();
    if (MainWindowLink* main = MainWindow())
        main->Neu1Click();
}

// Back to idle: no transfer runs, and this window is neither the receiving
// nor the transmitting one any more. The callers tell the main window.
void TScanDraw::LeaveTransfer()
{
    Role = RoleIdle;
    TransferState = StateIdle;
    TransferWindow = nullptr;
    if (ReceiveWindow == this)
        ReceiveWindow = nullptr;
    if (TransmitWindow == this)
        TransmitWindow = nullptr;
}

void TScanDraw::AppendTimeStamp()
{
    if (!MultiWindow)
        return;
    setWindowTitle(Title + QLatin1Char(' ') + TimeOfDay().toString(QStringLiteral("hh:mm")));
}

void TScanDraw::EndOfTransmission()
{
    // Anywhere but in the transmitting window the shadow is not this
    // picture's backup: copying it back would overwrite the picture.
    if (TransmitWindow != this || Role != RoleTransmitting)
        return;
    ModeTimer1.stop();
    FlushTransmitQueue();
    FlushReceiveQueue();
    SendCommand(Cmd::TxEnd);
    Dialogs().Beep();
    if (TextEntryOpen || OpenEdit)
        EndOpenEdit();
    if (ShadowPicture) {
        Picture = *ShadowPicture;
        ShadowPicture.reset();
    }
    LeaveTransfer();
    ReceiveNeedsNewWindow = true;
    setWindowTitle(Title);
    RefreshCommandsFor(RoleIdle);
    FormPaint();
    if (ReceiveAfterTransmit)
        if (MainWindowLink* main = MainWindow())
            main->SpeedEmpfangClick(this);
}

void TScanDraw::QrmUndo()
{
    if (Role != RoleReceiving || !ShadowActive)
        return;
    ShortLines = 0;
    if (ShadowPicture)
        Picture = *ShadowPicture;
    CurrentLine = ShadowRow;
    DisplayRow = static_cast<std::int16_t>(raster::RoundHalfEven(ZoomY * CurrentLine));
    FormPaint();
}
