// The receiving window's side of a reception: bytes from the converter into
// the receive decoder, and what the decoder reports shown on the window, on
// the main window's commands and on the converter.
#include "transfer/ScanDraw.h"

#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/Watchdog.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ReceiveDecoder.h"

#include <limits>

namespace {

void CountUp(std::int16_t& counter)
{
    if (counter < std::numeric_limits<std::int16_t>::max())
        ++counter;
}

}  // namespace

void TScanDraw::ReceiveTick(LineLayout layout)
{
    const LayoutInfo& info = InfoOf(layout);
    ReceiveDecoder decoder(Picture, ShortLines, *this);
    ClearLinkErrors();
    // Once the reception has moved on (picture handed to a new window, stop,
    // close), this window leaves the waiting bytes to whoever receives next.
    while (ReceiveWindow == this && Role == RoleReceiving) {
        const std::optional<std::uint8_t> byte = ReadConverterByte();
        if (!byte)
            return;
        decoder.Take(*byte, info);
        ClearLinkErrors();
    }
}

// The counters start afresh in the decoder; the window has nothing to add.
void TScanDraw::PictureStart() {}

void TScanDraw::RowComplete(int row) { DisplayLine(row); }

void TScanDraw::SyncLost() { SetQrmCommandsOfMainWindow(false); }

void TScanDraw::ShadowOn() { SetQrmCommandsOfMainWindow(true); }

void TScanDraw::ShadowOff() { SetQrmCommandsOfMainWindow(false); }

void TScanDraw::WatchdogDue()
{
    if (MainWindowLink* main = MainWindow())
        main->EndWatchdog().StartWatchdog();
}

void TScanDraw::PictureEnd()
{
    FlushTransmitQueue();
    SendCommand(Cmd::RxStop);
    EndOfPicture();
}

// Window rows by size: normal, one row at the picture row; medium, one row,
// and a second for odd lines (256 lines fill 384 rows); large, always two.
void TScanDraw::DisplayLine(int pictureRow)
{
    switch (WindowSizeCode) {
    case WindowSizeNormal:
        DrawRowOnSurface(pictureRow, pictureRow);
        break;
    case WindowSizeMedium:
        DrawRowOnSurface(pictureRow, DisplayRow);
        CountUp(DisplayRow);
        if (pictureRow % 2 == 1) {
            DrawRowOnSurface(pictureRow, DisplayRow);
            CountUp(DisplayRow);
        }
        break;
    case WindowSizeLarge:
        DrawRowOnSurface(pictureRow, DisplayRow);
        CountUp(DisplayRow);
        DrawRowOnSurface(pictureRow, DisplayRow);
        CountUp(DisplayRow);
        break;
    default:
        break;
    }
}

void TScanDraw::DrawRowOnSurface(int pictureRow, int windowRow)
{
    if (windowRow < 0 || windowRow >= surface_.height())
        return;
    const QRect target(0, windowRow, surface_.width(), 1);
    raster::StretchCopy(Picture, QRect(0, pictureRow, PictureWidth, 1), surface_, target);
    UpdateSurface(target);
}
