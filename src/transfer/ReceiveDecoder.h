// The receive byte decoder: colour samples in even bytes, an odd byte ends a
// line, 0xFF starts a picture. It works on the named globals of a reception
// (RxByte, RxCount, RxLine, CurrentLine, DisplayRow, ShadowRow, ShadowActive,
// ShadowPicture, SyncLossLimit) and on the receiving window's picture and
// short-line count, and reports what happened; showing the rows and talking
// to the converter and the main window are the window's part.
#pragma once

#include "core/ModeTable.h"

#include <QImage>

#include <cstdint>

namespace receive {
// After this many lines the shadow picture for the QRM undo starts.
inline constexpr int ShadowStartRow = 10;
// The end-of-picture watchdog starts once this many lines have arrived.
inline constexpr int WatchdogRow = 230;
// The last picture row; the shadow ends here, and the line after it ends the picture.
inline constexpr int LastRow = 255;
}  // namespace receive

// What the decoder reports, in the order it happens.
class ReceiveEvents {
public:
    virtual ~ReceiveEvents() = default;
    virtual void PictureStart() = 0;
    // Picture row `row` holds a newly received line.
    virtual void RowComplete(int row) = 0;
    // Too many short lines: the line count starts again from the top.
    virtual void SyncLost() = 0;
    // The shadow picture is taken (QRM undo possible) or dropped.
    virtual void ShadowOn() = 0;
    virtual void ShadowOff() = 0;
    virtual void WatchdogDue() = 0;
    virtual void PictureEnd() = 0;
};

class ReceiveDecoder {
public:
    ReceiveDecoder(QImage& picture, std::int16_t& shortLines, ReceiveEvents& events)
        : picture_(picture), shortLines_(shortLines), events_(events)
    {}

    // One byte from the converter, read in this line layout.
    void Take(std::uint8_t byte, const LayoutInfo& info);

private:
    void EndLine(const LayoutInfo& info);
    void StoreRow(int row, const LayoutInfo& info);

    QImage& picture_;
    std::int16_t& shortLines_;
    ReceiveEvents& events_;
};
