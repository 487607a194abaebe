/*
 * Sorts incoming bytes by their lowest bit: samples collect in RxLine, and a line end with enough
 * of them goes to EndLine, which has StoreRow paint the row before the counters move on.
 * CurrentLine counts picture rows and ShadowRow the rows of the shadow copy. Both are globals, so
 * a reception's state outlives the decoder object that works on it.
 */
#include "transfer/ReceiveDecoder.h"

#include "core/Globals.h"

#include <algorithm>
#include <limits>

namespace {

template <typename Counter> void CountUp(Counter& counter)
{
    // Stops at the type's maximum; wrapping to a negative value would turn the row and limit tests
    // around.
    if (counter < std::numeric_limits<Counter>::max())
        ++counter;
}

bool IsPictureRow(int row) { return row >= 0 && row < PictureHeight; }

}  // namespace

void ReceiveDecoder::Take(std::uint8_t byte, const LayoutInfo& info)
{
    RxByte = byte;
    if ((RxByte & 1) != 0) {
        if (RxCount < info.rxLeastBytes) {
            CountUp(shortLines_);
            if (shortLines_ > SyncLossLimit) {
                events_.SyncLost();
                ShadowActive = false;
                ShadowRow = CurrentLine = DisplayRow = shortLines_ = 0;
            }
        }
        if (RxByte == 0xFF) {
            RxCount = CurrentLine = DisplayRow = shortLines_ = 0;
            if (!ShadowActive)
                ShadowRow = 0;
            events_.PictureStart();
        } else if (RxCount >= info.rxLeastBytes) {
            EndLine(info);
        }
        return;
    }
    // Bounded whatever RxCount was left at (a layout switch mid-line included).
    if (RxCount < 0)
        RxCount = 0;
    if (RxCount >= LineBufferSize)
        RxCount = LineBufferSize - 1;
    RxLine[static_cast<std::size_t>(RxCount)] = RxByte;
    ++RxCount;
    // From here on, surplus samples overwrite one slot instead of running on through the buffer.
    if (RxCount > info.rxMaxCount)
        RxCount = static_cast<std::int16_t>(info.rxMaxCount);
}

void ReceiveDecoder::EndLine(const LayoutInfo& info)
{
    const int row = CurrentLine;
    if (IsPictureRow(row)) {
        StoreRow(row, info);
        events_.RowComplete(row);
    }
    CountUp(CurrentLine);

    // The tenth line, row 9, brings CurrentLine to 10, so the copy already holds rows 0 to 9 and
    // the next line goes to row 10 of both.
    if (!ShadowActive && CurrentLine == receive::ShadowStartRow) {
        ShadowRow = receive::ShadowStartRow;
        ShadowActive = true;
        shortLines_ = 0;
        ShadowPicture = picture_.copy();
        events_.ShadowOn();
    } else if (ShadowActive) {
        CountUp(ShadowRow);
        if (ShadowRow >= receive::LastRow) {
            ShadowActive = false;
            ShadowRow = CurrentLine;
            events_.ShadowOff();
            ShadowPicture = picture_.copy();
        }
        if (CurrentLine == receive::WatchdogRow)
            events_.WatchdogDue();
    }

    // Row 255 moves CurrentLine to 256, so the last row is stored and reported first.
    if (CurrentLine > receive::LastRow)
        events_.PictureEnd();
    RxCount = 0;
}

// The line's samples into picture row `row` (and into the shadow picture at
// ShadowRow, which trails it after a QRM undo).
void ReceiveDecoder::StoreRow(int row, const LayoutInfo& info)
{
    if (picture_.format() != QImage::Format_RGB32)
        picture_ = picture_.convertToFormat(QImage::Format_RGB32);
    auto* pixels = reinterpret_cast<QRgb*>(picture_.scanLine(row));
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
}
