// Window management and options: sizes, cascading, icons, stepping through
// the windows by hand or on the timer, the working window, closing all
// windows, the option check marks and the QRM watchdog tick.
#include "mainwin/MainFenster.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "raster/Raster.h"
#include "transfer/CommandMessages.h"
#include "transfer/ScanDraw.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

namespace {

constexpr int NarrowScreenWidth = 640;

// The cast drops sub-windows that are not picture windows. The result is a list of its own, so
// callers loop over a snapshot in the order they asked for.
QList<TScanDraw*> PictureWindows(const QMdiArea& area, QMdiArea::WindowOrder order)
{
    QList<TScanDraw*> windows;
    for (QMdiSubWindow* sub : area.subWindowList(order))
        if (auto* window = qobject_cast<TScanDraw*>(sub))
            windows.append(window);
    return windows;
}

}  // namespace

// The new state is taken from the check mark and then written to both places, so mark and flag
// agree afterwards even if they differed before.
void TMainFenster::ToggleOption(QAction* entry, bool& flag)
{
    const bool on = !entry->isChecked();
    entry->setChecked(on);
    flag = on;
}

void TMainFenster::ApplyWindowSize(std::int16_t code)
{
    ApplyWindowSizeCode(code);
    WindowSizeCode = code;
    // A reception in progress goes on at the matching row of the new size.
    DisplayRow = static_cast<std::int16_t>(raster::RoundHalfEven(ZoomY * CurrentLine));
    // Cascading lets Qt resize the windows as well as move them, so each picture window gets its
    // client size back afterwards.
    MdiArea->cascadeSubWindows();
    for (TScanDraw* window : PictureWindows(*MdiArea, QMdiArea::CreationOrder))
        window->ApplyClientSize();
}

void TMainFenster::Normal1Click() { ApplyWindowSize(WindowSizeNormal); }
void TMainFenster::Milttel1Click() { ApplyWindowSize(WindowSizeMedium); }
void TMainFenster::Gro2Click() { ApplyWindowSize(WindowSizeLarge); }

void TMainFenster::ApplyScreenWidthRule(int screenWidth)
{
    // A width of exactly 640 counts as narrow. On a wider screen the large size is only offered
    // again; the current size stays.
    if (screenWidth > NarrowScreenWidth) {
        Gro2->setEnabled(true);
        return;
    }
    // The size steps down before the entry is disabled, so the large size is not left in use with
    // its entry greyed.
    if (WindowSizeCode == WindowSizeLarge)
        Milttel1Click();
    Gro2->setEnabled(false);
}

void TMainFenster::Ueberlappend1Click()
{
    MdiArea->cascadeSubWindows();
    for (TScanDraw* window : PictureWindows(*MdiArea, QMdiArea::CreationOrder))
        window->ApplyClientSize();
}

// The MDI area has no icon arrangement of its own: minimised windows are
// lined up along the bottom edge, left to right, in rows upwards.
void TMainFenster::Sybole1Click()
{
    const QRect area = MdiArea->viewport()->rect();
    int x = 0;
    // QRect::bottom() is the last row inside the area, hence the + 1; y is the lower edge of the
    // current row.
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // In an area 400 wide and 300 high, icons of 160 × 30 go to (0, 270) and (160, 270). The
        // third would end at 480, so it starts a new row at (0, 240). The x > 0 test keeps an icon
        // wider than the area from opening another row before it is placed.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        sub->move(x, y - size.height());
        x += size.width();
    }
}

void TMainFenster::Next1Click()
{
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    // A single window has no next one to step to, so it is activated directly. With no windows the
    // call in the other branch does nothing.
    if (windows.size() == 1)
        MdiArea->setActiveSubWindow(windows.front());
    else
        MdiArea->activateNextSubWindow();
}

// The menu entry's check mark is the state of the automatic stepping, and the tool button is set
// to match it. Starting also steps once right away, so the first change does not wait for the
// timer.
void TMainFenster::Blattern1Click()
{
    if (Blattern1->isChecked()) {
        Blattern1->setChecked(false);
        Timer1.stop();
        SpeedButtonBlaettern3->setChecked(false);
        return;
    }
    SpeedButtonBlaettern3->setChecked(true);
    Blattern1->setChecked(true);
    Timer1.start();
    Next1Click();
}

void TMainFenster::Timer1Timer() { Next1Click(); }

void TMainFenster::BringToFrontClick()
{
    // An open edit takes precedence: while there is one, the transfer window is neither raised nor
    // sent a message.
    if (EditWindow) {
        EditWindow->raise();
        SendPictureMessage(EditWindow, Msg::WindowState, Param::Stop);
        return;
    }
    SendPictureMessage(TransferWindow, Msg::WindowState, Param::Stop);
    if (TransferWindow)
        TransferWindow->raise();
}

void TMainFenster::Closeall1Click()
{
    if (TransmitWindow) {
        Dialogs().ShowMessage(MessageKind::Information, QStringLiteral("Erst Senden beenden."));
        return;
    }
    if (ReceiveWindow) {
        Dialogs().ShowMessage(MessageKind::Information, QStringLiteral("Erst Empfang beenden."));
        return;
    }
    if (EditWindow) {
        Dialogs().ShowMessage(MessageKind::Information, QStringLiteral("Sie müssen erst die Bildbearbeitung beenden."));
        return;
    }
    // From the bottom of the stack to the top; each window is gone before
    // the next one is closed.
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::StackingOrder)) {
        // The guarded pointer becomes null once the window is destroyed, which can happen while
        // the events below are handled.
        QPointer<QMdiSubWindow> window = sub;
        window->close();
        QCoreApplication::processEvents();
        // processEvents() does not reliably carry out a deleteLater() at this point, so the
        // pending deletions are delivered explicitly before the next window is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window that closing merely hid is deleted here; one that is still visible is left
        // alone.
        if (window && !window->isVisible())
            delete window.data();
    }
    TransferState = StateIdle;
    PictureWindowCount = 0;
    ResetCommands();
}

void TMainFenster::QrmTimer1Timer() { SendPictureMessage(ReceiveWindow, Msg::Watchdog); }

void TMainFenster::SetModeCaption(const QString& label) { SpeedMode1->setText(label); }
void TMainFenster::StartWatchdog() { qrmTimer_.start(); }
void TMainFenster::StopWatchdog() { qrmTimer_.stop(); }
void TMainFenster::SetWatchdogInterval(int ms) { qrmTimer_.setInterval(ms); }
