#include "transfer/TransmitEncoder.h"

#include "core/Globals.h"
#include "raster/Raster.h"

#include <limits>

namespace transmit {

namespace {

std::uint8_t Encoded(int value) { return static_cast<std::uint8_t>((value & 0xFE) | 0x02); }

const QColor StampText(240, 228, 15);
const QColor StampBackground(34, 71, 221);
constexpr int StampX = 5;
constexpr int StampY = 229;
constexpr int StampPixelHeight = 19;  // 14 points at 96 dots per inch

}  // namespace

void FillTxLine(const QImage& picture, const LayoutInfo& info)
{
    const int row = CurrentLine;
    const bool inPicture = row >= 0 && row < PictureHeight && row < picture.height();
    for (int i = 0; i < info.samplesPerColour; ++i) {
        const int x = i * info.pixelsPerSample;
        const QRgb colour = inPicture && x < picture.width() ? picture.pixel(x, row) : 0xFFFFFFFFu;
        TxLine[static_cast<std::size_t>(info.redStart + i)] = Encoded(qRed(colour));
        TxLine[static_cast<std::size_t>(info.greenStart + i)] = Encoded(qGreen(colour));
        TxLine[static_cast<std::size_t>(info.blueStart + i)] = Encoded(qBlue(colour));
    }
    TxLine[static_cast<std::size_t>(info.txBytes - 1)] = 0x01;
    // The converter may ask for lines for ever; the count stops rather than wrap.
    if (CurrentLine < std::numeric_limits<std::int16_t>::max())
        ++CurrentLine;
}

void StampCallSign(QImage& picture, const QString& callSign)
{
    const QFont font = raster::PixelFont(QStringLiteral("DejaVu Sans"), StampPixelHeight, true);
    raster::TextOut(
        picture, StampX, StampY, QLatin1Char(' ') + callSign + QLatin1Char(' '), font, StampText, StampBackground);
}

}  // namespace transmit
