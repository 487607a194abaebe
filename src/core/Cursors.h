// The program's twelve tool cursors, drawn in code: 32 × 32 pictures in
// black, white and transparent pixels, with exact hot spots.
#pragma once

#include <QCursor>

#include <array>
#include <cstddef>

// The slots of CustomCursors; slot 0 stays the default arrow.
enum class CursorSlot : std::size_t {
    Arrow,
    Line,
    Crosshair,
    Ellipse,
    Rectangle,
    Fill,
    Spray,
    Freehand,
    Text,
    Pipette,
    Ring,
    RoundRect,
    Eraser,
};

std::array<QCursor, 13> MakeCustomCursors();
