/*
 * Converts between picture rows and lines of three colour planes laid end to end, n samples each.
 * The mode's layout gives the planes' order and the pixels per sample, so reading and drawing must
 * use the same mode.
 */
#include "modem/ProtocolLine.h"

#include <algorithm>

namespace kt9 {

namespace {

int Channel(QRgb rgb, Colour c)
{
    switch (c) {
    case Colour::Red:
        return qRed(rgb);
    case Colour::Green:
        return qGreen(rgb);
    case Colour::Blue:
        return qBlue(rgb);
    }
    return 0;
}

}  // namespace

ProtocolLine PictureRowToProtocolLine(const QImage& picture, int row, const AirMode& mode)
{
    const int n = mode.samplesPerColour;
    const int step = PixelsPerSample(mode.layout);
    const bool inside = row >= 0 && row < picture.height();
    ProtocolLine line(static_cast<std::size_t>(3 * n), 255);
    if (!inside)
        return line;
    for (int plane = 0; plane < 3; ++plane) {
        const Colour c = PlaneColour(mode.layout, plane);
        for (int i = 0; i < n; ++i)
            line[plane * n + i] = static_cast<std::uint8_t>(Channel(picture.pixel(i * step, row), c));
    }
    return line;
}

// The picture must have 32-bit pixels and be at least kPictureWidth wide, because the row is
// written directly up to that column.
void DrawProtocolLine(QImage& picture, int row, const ProtocolLine& line, const AirMode& mode)
{
    const int n = mode.samplesPerColour;
    if (row < 0 || row >= picture.height() || static_cast<int>(line.size()) != 3 * n)
        return;
    const int step = PixelsPerSample(mode.layout);
    // The inverse of PlaneColour, indexed by the colour's enum value: planes sent green, blue, red
    // give {2, 0, 1}.
    int planeOf[3] = {0, 0, 0};  // red, green, blue -> plane
    for (int plane = 0; plane < 3; ++plane)
        planeOf[static_cast<int>(PlaneColour(mode.layout, plane))] = plane;
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
    for (int i = 0; i < n; ++i) {
        const QRgb rgb = qRgb(line[planeOf[0] * n + i], line[planeOf[1] * n + i], line[planeOf[2] * n + i]);
        // With a step of 2, sample 10 fills pixels 20 and 21.
        for (int k = 0; k < step; ++k)
            out[i * step + k] = rgb;
    }
    // Columns the samples do not reach repeat the last one drawn; when n * step is 340, pixel 340
    // copies pixel 339.
    for (int x = n * step; x < kPictureWidth; ++x)
        out[x] = out[n * step - 1];
}

QImage ProtocolLinesToPicture(const std::vector<ProtocolLine>& lines, const AirMode& mode)
{
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // Lines beyond the picture's height are dropped.
    const int rows = std::min<int>(static_cast<int>(lines.size()), kPictureHeight);
    for (int row = 0; row < rows; ++row)
        DrawProtocolLine(picture, row, lines[row], mode);
    return picture;
}

}  // namespace kt9
