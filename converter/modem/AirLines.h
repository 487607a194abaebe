#pragma once
// A picture's rows as the lines on air carry them, and back: the colour model, the
// PD line pairs (two rows per line around shared colour differences) and the Robot 36
// alternation (R-Y on even, B-Y on odd lines, each shared by the pair). Apart from
// the demodulation, so that either can change alone.

#include "modem/AirModes.h"
#include "modem/ProtocolLine.h"

#include <QImage>
#include <QSize>
#include <vector>

namespace kt9 {

// The picture as the mode carries it: 341 x 256 in the program's modes.
QSize PictureSize(const AirMode&);

// The lines a picture is sent as, DecodedLineBytes each in plane order; a picture of
// another size is stretched to the mode's first.
std::vector<ProtocolLine> PictureToLines(const QImage& picture, const AirMode&);

// Builds the picture line by line as the lines come (black until then).
class RowAssembler {
public:
    explicit RowAssembler(const AirMode&);
    // Lays line `line` into the picture; returns how many rows from the top are
    // complete now (a Robot 36 pair only with its odd line).
    int Add(int line, const ProtocolLine& samples);
    int RowsDone() const { return rowsDone_; }
    const QImage& Picture() const { return picture_; }

private:
    void DrawYuvRow(int row, const std::uint8_t* y, const std::uint8_t* ry, const std::uint8_t* by);

    const AirMode& mode_;
    QImage picture_;
    ProtocolLine evenLine_;  // Robot 36: the even line, waiting for its odd one
    int rowsDone_ = 0;
};

// The whole picture from its lines; lines missing or of the wrong size stay black.
QImage LinesToPicture(const std::vector<ProtocolLine>& lines, const AirMode&);

}  // namespace kt9
