// The transmit encoder: the call-sign stamp, the first two lines, then one
// line per request byte 0x01 until the converter answers 0xFF. Colour bytes
// are (v AND 0xFE) OR 0x02, so none can be taken for a control byte.
#include "ScanDraw.h"

#include "ConverterLink.h"
#include "Globals.h"
#include "MainWindowLink.h"

#include <limits>

namespace {

std::uint8_t Encoded(int value) { return static_cast<std::uint8_t>((value & 0xFE) | 0x02); }

const QColor StampText(240, 228, 15);
const QColor StampBackground(34, 71, 221);
constexpr int StampX = 5;
constexpr int StampY = 229;
constexpr int StampPixelHeight = 19;   // 14 points at 96 dots per inch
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
        StampCallSignIntoPicture();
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

void TScanDraw::StampCallSignIntoPicture()
{
    const QFont font = raster::PixelFont(QStringLiteral("DejaVu Sans"), StampPixelHeight, true);
    raster::TextOut(Picture, StampX, StampY, QLatin1Char(' ') + CallSign + QLatin1Char(' '), font, StampText,
                    StampBackground);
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

void TScanDraw::FillTxLine(LineLayout layout)
{
    const LayoutInfo& info = InfoOf(layout);
    const int row = CurrentLine;
    const bool inPicture = row >= 0 && row < PictureHeight && row < Picture.height();
    for (int i = 0; i < info.samplesPerColour; ++i) {
        const int x = i * info.pixelsPerSample;
        // Lines outside the picture read as white with every bit set.
        const QRgb colour = inPicture && x < Picture.width() ? Picture.pixel(x, row) : 0xFFFFFFFFu;
        TxLine[static_cast<std::size_t>(info.redStart + i)] = Encoded(qRed(colour));
        TxLine[static_cast<std::size_t>(info.greenStart + i)] = Encoded(qGreen(colour));
        TxLine[static_cast<std::size_t>(info.blueStart + i)] = Encoded(qBlue(colour));
    }
    TxLine[static_cast<std::size_t>(info.txBytes - 1)] = 0x01;
    // The converter may ask for lines for ever; the count stops rather than wrap.
    if (CurrentLine < std::numeric_limits<std::int16_t>::max())
        ++CurrentLine;
}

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
