/*
 * Compares pictures pixel by pixel, either by squared RGB error turned into decibels or by looking
 * for unequal pixels. The loops run to fixed bounds within 341 x 256 without asking the images for
 * their size, so callers must pass pictures at least that large.
 */
#include "PictureCompare.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace e2e {

namespace {

constexpr int Width = 341;
constexpr int Height = 256;

int CarriedColumns(Grid grid) { return grid == Grid::Full ? Width : Width - 1; }

// In a half layout columns 4 and 5 both map to source column 4.
int SourceColumn(Grid grid, int x) { return grid == Grid::Half ? x - x % 2 : x; }

double SquaredError(QRgb a, QRgb b)
{
    const double dr = qRed(a) - qRed(b);
    const double dg = qGreen(a) - qGreen(b);
    const double db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

double Psnr(double squared, double samples)
{
    // Equal pictures would divide by zero. For scale, an error of 1 in every channel makes squared
    // equal to samples and gives about 48.1 dB.
    if (squared <= 0.0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * samples / squared);
}

}  // namespace

double ReceivedPsnr(const QImage& received, const QImage& source, Grid grid, int firstRow, int rows)
{
    double squared = 0.0;
    double samples = 0.0;
    for (int y = firstRow; y < firstRow + rows && y < Height; ++y)
        for (int x = 0; x < CarriedColumns(grid); ++x) {
            squared += SquaredError(received.pixel(x, y), source.pixel(SourceColumn(grid, x), y));
            samples += 3.0;
        }
    return Psnr(squared, samples);
}

int DifferingPixels(const QImage& a, const QImage& b, Grid grid)
{
    int differing = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < CarriedColumns(grid); ++x)
            differing += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
    return differing;
}

double ShiftedPsnr(const QImage& aired, const QImage& picture, int shift)
{
    double squared = 0.0;
    double samples = 0.0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int row = y + shift;
            // With shift 2, aired row 0 meets picture row 2, and aired rows 254 and 255 are
            // expected to be white.
            const QRgb expected = row >= 0 && row < Height ? picture.pixel(x, row) : qRgb(255, 255, 255);
            squared += SquaredError(aired.pixel(x, y), expected);
            samples += 3.0;
        }
    return Psnr(squared, samples);
}

int BestShift(const QImage& aired, const QImage& picture)
{
    int best = 0;
    // The PSNR cannot fall below 0 dB, so the first shift always replaces this. On a tie the
    // smaller shift stays.
    double bestPsnr = -1.0;
    for (int shift = -6; shift <= 6; ++shift) {
        const double psnr = ShiftedPsnr(aired, picture, shift);
        if (psnr > bestPsnr) {
            bestPsnr = psnr;
            best = shift;
        }
    }
    return best;
}

bool RowsBlack(const QImage& picture, int firstRow, int lastRow)
{
    // An empty range counts as black; the mask leaves alpha out.
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 0; x < Width; ++x)
            if ((picture.pixel(x, y) & 0xFFFFFFu) != 0)
                return false;
    return true;
}

}  // namespace e2e
