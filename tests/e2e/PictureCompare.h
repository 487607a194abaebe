#pragma once
// Pictures the program saved, measured against what went on air: PSNR on the
// columns a line layout carries, exact differences, and the vertical shift
// between a transmitted and a decoded picture.
#include <QImage>

namespace e2e {

// Which picture columns a line layout carries: all 341; pairs 0/1 … 338/339
// from the even column; or 0 … 339. Column 340 of the last two is never set.
enum class Grid { Full, Half, Wide340 };

// PSNR in dB of rows [firstRow, firstRow + rows) of a received picture against
// the source as the layout carries it (half layouts: both pixels of a pair
// stand for the even source pixel). Identical pictures give 99.
double ReceivedPsnr(const QImage& received, const QImage& source, Grid grid, int firstRow = 0, int rows = 256);

// Pixels on the carried columns where the two pictures differ at all.
int DifferingPixels(const QImage& a, const QImage& b, Grid grid);

// PSNR of a decoded transmission against the window's picture moved up by
// `shift` rows: aired row r against picture row r + shift, rows beyond the
// picture being white. Full grid.
double ShiftedPsnr(const QImage& aired, const QImage& picture, int shift);

// The shift in [-6, 6] with the best ShiftedPsnr.
int BestShift(const QImage& aired, const QImage& picture);

// True when every pixel of rows [firstRow, lastRow] is black.
bool RowsBlack(const QImage& picture, int firstRow, int lastRow);

}  // namespace e2e
