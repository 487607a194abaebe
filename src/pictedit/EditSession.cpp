/*
 * Opens and closes an edit on a picture window and provides the drawing aids used in between.
 * BeginEdit locks the commands and records the window in EditWindow; TakeWorkCopy then keeps a
 * picture that RestoreFromWorkCopy can put back repeatedly. Either EndEdit or EndEditAbruptly
 * releases these again.
 */
#include "pictedit/EditSession.h"

#include "core/Globals.h"
#include "pictedit/EditCommands.h"
#include "pictedit/PictureFiles.h"
#include "raster/Raster.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

namespace {

using Command = EditCommandControls::Command;

void SetCommand(Command command, bool enabled)
{
    if (EditCommandControls* controls = EditCommands())
        controls->SetEditCommandEnabled(command, enabled);
}

void SetTextCommands(bool enabled)
{
    if (MainWindowLink* main = MainWindow())
        main->SetTextCommandsEnabled(enabled);
}

void EnableCommandsAfterEdit()
{
    // Inset and Paste need a picture on the clipboard; without one they stay disabled. CloseAll
    // likewise stays disabled during a reception or with fewer than two windows.
    if (ClipboardHoldsPicture()) {
        SetCommand(Command::Inset, true);
        SetCommand(Command::Paste, true);
    }
    if (PictureWindowCount > 1 && !ReceiveWindow)
        SetCommand(Command::CloseAll, true);
    for (Command command : {Command::Copy, Command::Save, Command::Edit, Command::InsetLoad})
        SetCommand(command, true);
    SetTextCommands(true);
}

// What either end of an edit gives back: the window's flags, the lock, the
// bitmaps and the caption.
void ReleaseEdit(TScanDraw& window)
{
    window.TextEntryOpen = false;
    window.CaretPlaced = false;
    EditWindow = nullptr;
    WorkCopy.reset();
    window.InsetScaled.reset();
    window.InsetSource.reset();
    window.setWindowTitle(window.SavedCaption);
}

}  // namespace

void BeginEdit(TScanDraw& window, std::unique_ptr<WindowEdit> edit, std::uint8_t mode, const QString& hint)
{
    for (Command command : {Command::CloseAll, Command::Save, Command::Copy, Command::Paste, Command::Inset,
             Command::InsetLoad, Command::Edit})
        SetCommand(command, false);
    SetTextCommands(false);
    EditMode = mode;
    window.TextEntryOpen = true;
    EditWindow = &window;
    // The old caption must be saved before the hint replaces it, since ReleaseEdit restores it
    // from here.
    window.SavedCaption = window.windowTitle();
    window.setWindowTitle(hint);
    // The window takes over ownership of the edit.
    window.OpenEdit = std::move(edit);
}

void TakeWorkCopy(const TScanDraw& window) { WorkCopy = window.Picture.copy(); }

void RestoreFromWorkCopy(TScanDraw& window)
{
    if (WorkCopy)
        window.Picture = WorkCopy->copy();
}

void SetPointer(TScanDraw& window, const QCursor& cursor)
{
    if (window.PaintBox1)
        window.PaintBox1->setCursor(cursor);
}

void DrawEditFrame(TScanDraw& window, QPoint corner, QSize size)
{
    raster::Canvas canvas(window.Surface());
    canvas.pen = raster::Pen{Qt::black, 1, raster::PenStyle::Dash, raster::PenMode::NotXor};
    canvas.brush.hollow = true;
    const QPoint far = corner + QPoint(size.width(), size.height());
    canvas.Rectangle(corner.x(), corner.y(), far.x(), far.y());
    // Normalizing allows for negative sizes, and the extra pixel covers the outline. A frame from
    // (10, 20) to (40, 60) updates 9 to 41 across and 19 to 61 down.
    window.UpdateSurface(QRect(corner, far).normalized().adjusted(-1, -1, 1, 1));
}

void EndEdit(TScanDraw& window)
{
    ReleaseEdit(window);
    window.FormPaint();
    SetPointer(window, Qt::ArrowCursor);
    EnableCommandsAfterEdit();
    // This comes last because the edit is destroyed with it; callers must not use the edit
    // afterwards.
    window.FinishEdit();
}

void EndEditAbruptly(TScanDraw& window)
{
    ReleaseEdit(window);
    window.FormPaint();
    SetPointer(window, Qt::ArrowCursor);
    // Unlike EndEdit, this path gives back only the text commands and does not call FinishEdit; it
    // removes the caret and resets EditMode itself.
    SetTextCommands(true);
    window.DestroyCaret();
    EditMode = EditModeNone;
}
