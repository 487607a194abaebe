// Pictures as text for hand-counted pixel tests: one character a pixel, one
// line a row, '.' for white, '#' for black, letters for the test's colours.
#pragma once

#include <QColor>
#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace rastertest {

inline const QColor kRed{255, 0, 0};
inline const QColor kGreen{0, 160, 0};
inline const QColor kBlue{0, 0, 255};

// A Format_RGB32 picture filled with one colour.
QImage Filled(int width, int height, const QColor& colour = Qt::white);

// The picture as rows of characters: '.' white, '#' black, 'r' red,
// 'g' green, 'b' blue, '?' anything else.
std::string Art(const QImage& image);

// Builds a picture from art (same characters; every row as long).
QImage FromArt(const std::string& art);

// Points whose colour differs between two pictures of one size.
std::vector<std::pair<int, int>> Differences(const QImage& a, const QImage& b);

}  // namespace rastertest
