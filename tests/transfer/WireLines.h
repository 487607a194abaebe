// Picture lines as the converter sends them and as the program must send
// them, built from the layout figures written out here once, independently
// of the code under test.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>

#include <cstdint>
#include <ostream>

struct Layout {
    const char* name;
    std::int16_t modeId;
    int redStart, greenStart, blueStart;
    int samples;          // per colour
    int pixelsPerSample;  // 1, or 2 for the half layouts
    int leastBytes;       // fewer data bytes make a short line
    int maxCount;         // RxCount stops here
    int dataBytes;        // colour bytes of a whole line
    int txBytes;          // bytes of a transmitted line, end byte included
};

inline constexpr Layout Layouts[] = {
    {"FullGBR", 1, 682, 0, 341, 341, 1, 1010, 1029, 1023, 1024},
    {"HalfGBR", 2, 340, 0, 170, 170, 2, 480, 520, 510, 511},
    {"FullRGB", 3, 0, 341, 682, 341, 1, 1010, 1029, 1023, 1024},
    {"HalfRGB", 4, 0, 170, 340, 170, 2, 480, 520, 510, 511},
    {"Wide340RGB", 5, 0, 340, 680, 340, 1, 1010, 1029, 1020, 1023},
};
inline const Layout& Martin1Layout = Layouts[0];
inline const Layout& Scottie1Layout = Layouts[2];

inline std::ostream& operator<<(std::ostream& out, const Layout& layout) { return out << layout.name; }

// An even sample value that differs by colour, sample and line.
inline std::uint8_t Sample(int colour, int i, int line)
{
    return static_cast<std::uint8_t>(((i * 3 + colour * 85 + line * 7) * 2) & 0xFE);
}

// The colour bytes of received line `line` (no end byte).
inline QByteArray ReceivedLine(const Layout& layout, int line)
{
    QByteArray bytes(layout.dataBytes, '\x10');
    const int starts[3] = {layout.redStart, layout.greenStart, layout.blueStart};
    for (int colour = 0; colour < 3; ++colour)
        for (int i = 0; i < layout.samples; ++i)
            bytes[starts[colour] + i] = static_cast<char>(Sample(colour, i, line));
    return bytes;
}

// The pixel at column x that received line `line` must give.
inline QRgb ReceivedPixel(const Layout& layout, int x, int line)
{
    const int i = x / layout.pixelsPerSample;
    return qRgb(Sample(0, i, line), Sample(1, i, line), Sample(2, i, line));
}

// Columns the layout writes: 0 … 340, or 0 … 339 for 170 and 340 samples.
inline int ColumnsWritten(const Layout& layout) { return layout.samples * layout.pixelsPerSample; }

// What picture row `row` must be sent as (pixels outside read white).
inline QByteArray SentLine(const Layout& layout, const QImage& picture, int row)
{
    QByteArray bytes(layout.txBytes, '\0');
    auto encode = [](int v) { return static_cast<char>((v & 0xFE) | 0x02); };
    for (int i = 0; i < layout.samples; ++i) {
        const int x = i * layout.pixelsPerSample;
        const QRgb c = row < picture.height() ? picture.pixel(x, row) : qRgb(255, 255, 255);
        bytes[layout.redStart + i] = encode(qRed(c));
        bytes[layout.greenStart + i] = encode(qGreen(c));
        bytes[layout.blueStart + i] = encode(qBlue(c));
    }
    bytes[layout.txBytes - 1] = '\x01';
    return bytes;
}

// A picture whose pixels all differ from their neighbours.
inline QImage PatternPicture(int seed = 0)
{
    QImage picture(341, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 341; ++x)
            picture.setPixel(x, y, qRgb((x * 5 + y + seed) & 0xFF, (x + y * 3 + seed) & 0xFF, (x * 7 + y * 11) & 0xFF));
    return picture;
}
