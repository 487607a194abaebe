/*
 * Draws the resolution card and measures how well its bar patterns survive in a processed picture.
 * Patches computes the position of every line-pair patch from the card size alone, and both the
 * drawing and the published patch list use it, so a measurement finds the bars where they were
 * drawn. WhiteBar likewise decides the colour of a pixel for drawing and for LinePairContrast. A
 * picture to be measured must therefore match the card in size and position.
 */
#include "Corpus.h"

#include <QPainter>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kt9::corpus {

namespace {

// Each period gets one column of the card. The values are even, so the white and the black half
// are equally wide.
constexpr std::array<int, 6> kPeriods = {16, 12, 8, 6, 4, 2};

// A 5 x 7 pixel font for the few characters the card writes; each row's bits, left to right.
struct Glyph {
    char c;
    // The low five bits are the columns, with bit 4 at the left: 0x04 sets only the middle one.
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
};

// x and y are the top left corner of the first character. A character without a glyph, such as the
// space, draws nothing but still advances 6 pixels, five for the glyph and one as a gap. Pixels
// outside the image are skipped.
void Text(QImage& image, int x, int y, std::string_view text, QRgb colour)
{
    for (char c : text) {
        for (const Glyph& g : kFont) {
            if (g.c != c)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if ((g.rows[row] >> (4 - col)) & 1 && image.rect().contains(x + col, y + row))
                        image.setPixel(x + col, y + row, colour);
        }
        x += 6;
    }
}

// The card's bands, as fractions of its height.
constexpr double kBarsEnd = 0.18, kAcrossTop = 0.21, kAcrossEnd = 0.50, kDownTop = 0.53, kDownEnd = 0.80,
                 kWedgeTop = 0.83;

// Returns two patches per period, the across one first. At 320 x 256 the margin is 4 and column 0
// ends at 320 / 6 = 53, so its patches run from x = 4 with a width of 45. The first starts at y =
// 53 + 9 = 62 and is 128 - 53 - 9 = 66 high.
std::vector<LinePairs> Patches(QSize size)
{
    std::vector<LinePairs> patches;
    const int w = size.width(), h = size.height();
    const int n = static_cast<int>(kPeriods.size());
    const int margin = std::max(2, w / 80);
    const int label = 9;  // room for a line of text above each patch
    for (int i = 0; i < n; ++i) {
        const int left = i * w / n + margin, right = (i + 1) * w / n - margin;
        const QRect across(
            left, int(kAcrossTop * h) + label, right - left, int(kAcrossEnd * h) - int(kAcrossTop * h) - label);
        const QRect down(left, int(kDownTop * h) + label, right - left, int(kDownEnd * h) - int(kDownTop * h) - label);
        patches.push_back({across, kPeriods[i], Qt::Horizontal});
        patches.push_back({down, kPeriods[i], Qt::Vertical});
    }
    return patches;
}

// Counts from the patch's own edge, so every patch begins with a white bar: with period 6, offsets
// 0 to 2 are white and 3 to 5 black. Points left of or above the patch would give a negative
// remainder and must not be passed.
bool WhiteBar(const LinePairs& patch, int x, int y)
{
    const int along = patch.orientation == Qt::Horizontal ? x - patch.area.left() : y - patch.area.top();
    return along % patch.period < patch.period / 2;
}

}  // namespace

std::vector<LinePairs> ResolutionCardLinePairs(QSize size) { return Patches(size); }

QImage ResolutionCard(QSize size)
{
    QImage card(size, QImage::Format_RGB32);
    card.fill(qRgb(128, 128, 128));
    const int w = size.width(), h = size.height();
    QPainter painter(&card);
    painter.setPen(Qt::NoPen);

    static constexpr QRgb kBars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
        qRgb(255, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
    // A QRect built from two points includes both corners, hence the - 1. Multiplying before
    // dividing spreads the rounding, so neighbouring bars meet without a gap at any width.
    for (int i = 0; i < 8; ++i)
        painter.fillRect(
            QRect(QPoint(i * w / 8, 0), QPoint((i + 1) * w / 8 - 1, int(kBarsEnd * h) - 1)), QColor(kBars[i]));

    const int wedgeTop = int(kWedgeTop * h);
    for (int i = 0; i < 8; ++i) {
        // Integer steps from 0 through 36 and 72 up to exactly 255.
        const int grey = i * 255 / 7;
        painter.fillRect(
            QRect(QPoint(i * w / 16, wedgeTop), QPoint((i + 1) * w / 16 - 1, h - 1)), QColor(grey, grey, grey));
    }
    painter.fillRect(QRect(QPoint(w / 2, wedgeTop), QPoint(w - 1, h - 1)), Qt::white);
    // Painting has to end before the setPixel calls below change the image directly.
    painter.end();

    for (const LinePairs& patch : Patches(size)) {
        for (int y = patch.area.top(); y <= patch.area.bottom(); ++y)
            for (int x = patch.area.left(); x <= patch.area.right(); ++x)
                card.setPixel(x, y, WhiteBar(patch, x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // The 7 pixel high label starts 8 above the patch, which leaves one grey row between them
        // within the 9 rows reserved by Patches.
        Text(card, patch.area.left(), patch.area.top() - 8, std::to_string(patch.period), qRgb(255, 255, 255));
    }
    const int textTop = wedgeTop + 3;
    Text(card, w / 2 + 4, textTop, "KT9 RESOLUTION CARD", qRgb(0, 0, 0));
    Text(card, w / 2 + 4, textTop + 10, "0123456789", qRgb(200, 0, 0));
    Text(card, w / 2 + 4, textTop + 20, "0123456789", qRgb(0, 0, 200));
    return card;
}

double LinePairContrast(const QImage& picture, const LinePairs& patch)
{
    double white = 0, black = 0;
    int whites = 0, blacks = 0;
    // Trims one period at both ends in the direction in which the bars change. A patch of two
    // periods or less has nothing left and yields 0.
    const QRect inner = patch.orientation == Qt::Horizontal ? patch.area.adjusted(patch.period, 0, -patch.period, 0)
                                                            : patch.area.adjusted(0, patch.period, 0, -patch.period);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            // Parts of the patch outside the picture are left out rather than counted as black.
            if (!picture.rect().contains(x, y))
                continue;
            const QRgb p = picture.pixel(x, y);
            const double level = (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
            if (WhiteBar(patch, x, y))
                white += level, ++whites;
            else
                black += level, ++blacks;
        }
    }
    // Without pixels of both kinds there is no contrast to give, and a division by zero is
    // avoided. The undamaged card gives 255; bars blurred to an even grey give about 0.
    return whites && blacks ? white / whites - black / blacks : 0;
}

}  // namespace kt9::corpus
