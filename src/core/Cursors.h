// The program's twelve tool cursors, drawn in code: 32 × 32 pictures in
// black, white and transparent pixels, with exact hot spots.
#pragma once

#include <QCursor>

#include <array>

// Slots 1 … 12; index 0 stays the default arrow.
std::array<QCursor, 13> MakeCustomCursors();
