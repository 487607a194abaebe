// The receive decoder: colour samples in even bytes, an odd byte ends a line,
// 0xFF starts a picture. Each complete line becomes picture row CurrentLine,
// is shown at once and is kept in the shadow picture for the QRM undo.
#include "ScanDraw.h"

#include "ConverterLink.h"
#include "Globals.h"
#include "MainWindowLink.h"
#include "Watchdog.h"

#include <limits>

namespace {

void SetQrmCommands(bool enabled)
{
    if (MainWindowLink* main = MainWindow())
        main->SetQrmCommandsEnabled(enabled);
}

template <typename Counter>
void CountUp(Counter& counter)
{
    if (counter < std::numeric_limits<Counter>::max())
        ++counter;
}

bool IsPictureRow(int row) { return row >= 0 && row < PictureHeight; }

}  // namespace

void TScanDraw::ReceiveTick(LineLayout layout)
{
    const LayoutInfo& info = InfoOf(layout);
    ClearLinkErrors();
    // Once the reception has moved on (picture handed to a new window, stop,
    // close), this window leaves the waiting bytes to whoever receives next.
    while (ReceiveWindow == this && Role == RoleReceiving) {
        const std::optional<std::uint8_t> byte = ReadConverterByte();
        if (!byte)
            return;
        RxByte = *byte;
        if ((RxByte & 1) != 0) {
            if (RxCount < info.rxLeastBytes) {
                CountUp(ShortLines);
                if (ShortLines > SyncLossLimit) {
                    SetQrmCommands(false);
                    ShadowActive = false;
                    ShadowRow = CurrentLine = DisplayRow = ShortLines = 0;
                }
            }
            if (RxByte == 0xFF) {
                RxCount = CurrentLine = DisplayRow = ShortLines = 0;
                if (!ShadowActive)
                    ShadowRow = 0;
            } else if (RxCount >= info.rxLeastBytes) {
                DecodeLine(info);
            }
        } else {
            // Bounded whatever RxCount was left at (a layout switch mid-line included).
            if (RxCount < 0)
                RxCount = 0;
            if (RxCount >= LineBufferSize)
                RxCount = LineBufferSize - 1;
            RxLine[static_cast<std::size_t>(RxCount)] = RxByte;
            ++RxCount;
            if (RxCount > info.rxMaxCount)
                RxCount = static_cast<std::int16_t>(info.rxMaxCount);
        }
        ClearLinkErrors();
    }
}

void TScanDraw::DecodeLine(const LayoutInfo& info)
{
    const int row = CurrentLine;
    if (IsPictureRow(row)) {
        if (Picture.format() != QImage::Format_RGB32)
            Picture = Picture.convertToFormat(QImage::Format_RGB32);
        auto* pixels = reinterpret_cast<QRgb*>(Picture.scanLine(row));
        for (int i = 0; i < info.samplesPerColour; ++i) {
            const QRgb colour = qRgb(RxLine[static_cast<std::size_t>(info.redStart + i)],
                                     RxLine[static_cast<std::size_t>(info.greenStart + i)],
                                     RxLine[static_cast<std::size_t>(info.blueStart + i)]);
            for (int p = 0; p < info.pixelsPerSample; ++p)
                pixels[i * info.pixelsPerSample + p] = colour;
        }
        if (ShadowPicture && IsPictureRow(ShadowRow)) {
            if (ShadowPicture->format() != QImage::Format_RGB32)
                *ShadowPicture = ShadowPicture->convertToFormat(QImage::Format_RGB32);
            std::copy_n(pixels, PictureWidth, reinterpret_cast<QRgb*>(ShadowPicture->scanLine(ShadowRow)));
        }
        DisplayLine(row);
    }
    CountUp(CurrentLine);

    if (!ShadowActive && CurrentLine == 10) {
        ShadowRow = 10;
        ShadowActive = true;
        ShortLines = 0;
        ShadowPicture = Picture.copy();
        SetQrmCommands(true);
    } else if (ShadowActive) {
        CountUp(ShadowRow);
        if (ShadowRow >= 255) {
            ShadowActive = false;
            ShadowRow = CurrentLine;
            SetQrmCommands(false);
            ShadowPicture = Picture.copy();
        }
        if (CurrentLine == 230)
            if (MainWindowLink* main = MainWindow())
                main->EndWatchdog().StartWatchdog();
    }

    if (CurrentLine > 255) {
        FlushTransmitQueue();
        SendCommand(Cmd::RxStop);
        EndOfPicture();
    }
    RxCount = 0;
}

// Window rows by size code: 100 one row at the picture row; 200 one row, and
// a second for odd lines (256 lines fill 384 rows); 300 always two rows.
void TScanDraw::DisplayLine(int pictureRow)
{
    switch (WindowSizeCode) {
    case 100:
        DrawRowOnSurface(pictureRow, pictureRow);
        break;
    case 200:
        DrawRowOnSurface(pictureRow, DisplayRow);
        CountUp(DisplayRow);
        if (pictureRow % 2 == 1) {
            DrawRowOnSurface(pictureRow, DisplayRow);
            CountUp(DisplayRow);
        }
        break;
    case 300:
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
