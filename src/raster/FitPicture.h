// Fitting a picture of any size into a fixed frame, shared by the picture
// windows and the picture editor.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace raster {

// Where a source of the given size lands in the frame: with keepAspect it is
// scaled to fit inside the frame with its aspect kept (sides rounded halves
// to even) and centred (offsets rounded down); otherwise it fills the frame.
// Empty for an empty source or frame.
QRect FitRect(const QSize& source, const QSize& frame, bool keepAspect);

// The landscape / portrait rule for a picture that takes one side of a box:
// a landscape source (wider than tall) keeps the box's width and takes its
// height from the aspect; any other keeps the height and takes the width.
// The side computed is rounded halves to even and kept within 0 .. 32767,
// as sizes stored in 16 bits must be. An empty source gives the box.
QSize AspectFit(const QSize& source, const QSize& box);

// Stretches the whole source (nearest neighbour) onto FitRect within the
// target, whose size is the frame. Target pixels outside that rectangle keep
// what they held. Returns the rectangle drawn.
QRect FitPicture(const QImage& source, QImage& target, bool keepAspect);

}  // namespace raster
