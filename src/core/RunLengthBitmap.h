// Run-length compressed bitmaps (4 and 8 bits per pixel). The image reader
// leaves every pixel the data does not reach (after an end of line, a jump or
// an early end of the picture) as whatever the memory held; here they are
// black, the same in every run.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace bitmapfile {

struct RunLengthLayout {
    qint64 dataOffset = 0;
    qint64 paletteOffset = 0;
    int paletteSize = 0;  // entries of four bytes each
    int width = 0;
    int height = 0;    // rows from the bottom up
    int bitCount = 0;  // 4 or 8
};

// The picture as 32-bit RGB; nothing when the palette lies outside the file.
std::optional<QImage> DecodeRunLength(const QByteArray& file, const RunLengthLayout& layout);

}  // namespace bitmapfile
