// The transmitting window's side of a transmission: the call-sign stamp, the
// first two lines, then one line per request byte 0x01 until the converter
// answers 0xFF, with a progress tick per line.
#include "transfer/ScanDraw.h"

#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "transfer/MainWindowLink.h"
#include "transfer/TransmitEncoder.h"

#include <limits>

namespace {

constexpr int TickLength = 15;
constexpr int FirstLineSent = 3;
constexpr int LastLineWithoutTick = 32;

}  // namespace

void TScanDraw::StartTransmit()
{
    ShadowPicture = Picture.convertToFormat(QImage::Format_RGB32);
    TxColumn = 0;
    CurrentLine = FirstLineSent;
    TransferWindow = this;
    TransmitWindow = this;
    Role = RoleTransmitting;
    TransferState = StateTransmitting;
    // A time stamp in the caption stays part of the title.
    if (!EditWindow)
        Title = windowTitle();
    setWindowTitle(Title + QStringLiteral(" Senden"));
    ProgressTicks = 0;
    tickPen_ = raster::Pen{Qt::black, 1, raster::PenStyle::Solid, raster::PenMode::NotXor};
    if (StampCallSign) {
        transmit::StampCallSign(Picture, CallSign);
        FormPaint();
    }
    if (MainWindowLink* main = MainWindow())
        main->RefreshCommands(RoleTransmitting);
    FlushTransmitQueue();
    FlushReceiveQueue();
    SendCommand(Cmd::TxStart);

    const std::optional<LineLayout> layout = LayoutOfMode(ModeId);
    if (!layout)
        return;
    const LayoutInfo& info = InfoOf(*layout);
    FillTxLine(*layout);
    SendCommand(Cmd::TxStartLine);
    SendTxLine(info);
    FillTxLine(*layout);
    SendTxLine(info);
    FillTxLine(*layout);
    ModeTimer1.start();
}

void TScanDraw::TransmitTick(LineLayout layout)
{
    const LayoutInfo& info = InfoOf(layout);
    ClearLinkErrors();
    // The end of the transmission (0xFF, or a reception started after it)
    // ends the reading too: later bytes are not line requests of this picture.
    while (TransmitWindow == this && Role == RoleTransmitting) {
        const std::optional<std::uint8_t> byte = ReadConverterByte();
        if (!byte)
            return;
        if (*byte == 0x01) {
            SendTxLine(info);
            FillTxLine(layout);
            DrawProgressTick();
        } else if (*byte == 0xFF) {
            EndOfTransmission();
        }
        ClearLinkErrors();
    }
}

void TScanDraw::FillTxLine(LineLayout layout) { transmit::FillTxLine(Picture, InfoOf(layout)); }

void TScanDraw::SendTxLine(const LayoutInfo& info) { SendCommand(TxLine.data(), info.txBytes); }

void TScanDraw::DrawProgressTick()
{
    if (CurrentLine <= LastLineWithoutTick)
        return;
    if (ProgressTicks < std::numeric_limits<std::int16_t>::max())
        ++ProgressTicks;
    const int y = raster::RoundHalfEven(ZoomY * ProgressTicks);
    const int length = raster::RoundHalfEven(ZoomY * TickLength);
    raster::Canvas canvas(surface_);
    canvas.pen = tickPen_;
    canvas.MoveTo(0, y);
    canvas.LineTo(length, y);
    UpdateSurface(QRect(0, y, length, 1));
}
