// The one shape behind rectangles, ellipses, rounded rectangles and wide pen
// tips: a box whose corners are quarters of an ellipse. Internal.
#pragma once

namespace raster::detail {

// Coordinates the canvas clamps to: far outside every surface, and small
// enough that the ellipse test below stays exact in 64-bit integers.
inline constexpr int kCoordinateLimit = 1 << 14;

// How far row `row` (0 .. height - 1) of a width × height box starts right of
// the box's left edge; the row ends as far left of the right edge. Corners of
// the size of the box give an ellipse, corners under 2 pixels a plain box.
// The widest rows always reach both sides and no row is empty, so the shape
// touches all four sides of its box.
int RowInset(int row, int width, int height, int cornerWidth, int cornerHeight);

}  // namespace raster::detail
