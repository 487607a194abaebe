// The transmit encoder: a picture row as the bytes of one transmitted line,
// and the call-sign stamp. Colour bytes are (v AND 0xFE) OR 0x02, so none can
// be taken for a control byte; the line ends in 0x01.
#pragma once

#include "core/ModeTable.h"

#include <QImage>
#include <QString>

namespace transmit {

// Picture row CurrentLine into TxLine in this layout, then CurrentLine + 1.
// Rows outside the picture are sent white with every bit set.
void FillTxLine(const QImage& picture, const LayoutInfo& info);

// " CallSign " in the stamp's colours near the picture's bottom left.
void StampCallSign(QImage& picture, const QString& callSign);

}  // namespace transmit
