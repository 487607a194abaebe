#pragma once
// Pictures for the modem's tests and quality measurements: a few real photographs
// (their sources and licences in README.md beside this file) and a resolution card
// drawn in code.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace kt9::corpus {

// The photographs' names, in a fixed order: "astronaut", "chelsea", "coffee", "face", "rocket".
QStringList PhotoNames();

// The photograph as stored (RGB32); a null image for an unknown name.
QImage Photo(const QString& name);

// The photograph centre-cropped to the aspect of `size` and resampled to it with Lanczos-3.
QImage Photo(const QString& name, QSize size);

// Lanczos-3 resampling of the `from` part of `image` (fractional edges allowed) to `size`;
// RGB32 out. Downscaling widens the kernel, so it does not alias.
QImage Lanczos(const QImage& image, QSize size, const QRectF& from);
QImage Lanczos(const QImage& image, QSize size);

// A patch of line pairs on the resolution card: alternating black and white bars
// `period` / 2 pixels wide (vertical bars for Qt::Horizontal resolution).
struct LinePairs {
    QRect area;
    int period;                   // pixels per black and white pair
    Qt::Orientation orientation;  // Horizontal: the bars change along a line
};

// The resolution card at `size`: colour bars with hard edges, line pairs of rising
// frequency across and down, a grey wedge and small text in a built-in pixel font (no
// font files, the same everywhere).
QImage ResolutionCard(QSize size);

// Where ResolutionCard(size) put its line pairs.
std::vector<LinePairs> ResolutionCardLinePairs(QSize size);

// Contrast of the bars in `patch` as `picture` shows them: mean brightness over the
// patch's white bars minus that over its black bars, 0 … 255, the outermost pair
// left out so an edge's blur does not count.
double LinePairContrast(const QImage& picture, const LinePairs& patch);

}  // namespace kt9::corpus
