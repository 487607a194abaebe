#pragma once
// A picture line as the converter's byte protocol carries it, and its way into and
// out of a 341 x 256 picture.

#include "modem/AirModes.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace kt9 {

// The samples of one line in the layout's plane order, values 0..255 (the receive
// side hands out v & 0xFE, the program sends (v & 0xFE) | 2).
using ProtocolLine = std::vector<std::uint8_t>;

inline constexpr int kPictureWidth = 341;
inline constexpr int kPictureHeight = 256;

// Reads row `row` of a 341 x 256 picture as the program does when it sends: in the
// half layouts sample i is pixel 2i. A row outside the picture reads as white.
ProtocolLine PictureRowToProtocolLine(const QImage& picture, int row, const AirMode&);

// Draws one line into row `row` of a 341-wide picture, as below; a line of the
// wrong size draws nothing.
void DrawProtocolLine(QImage& picture, int row, const ProtocolLine& line, const AirMode&);

// Lays the lines out as the program draws a reception (pixel pairs in the half
// layouts). Column 340, which the half and 340-sample layouts do not carry, repeats
// column 339; rows without a line stay black.
QImage ProtocolLinesToPicture(const std::vector<ProtocolLine>& lines, const AirMode&);

}  // namespace kt9
