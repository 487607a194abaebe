#pragma once
// Our own smooth, natural-looking 341 x 256 picture (gradients, soft shapes, no hard
// edges) for the demo and the round-trip tests: a band-limited channel keeps it.

#include <QImage>

namespace kt9 {

QImage TestPicture();

}  // namespace kt9
