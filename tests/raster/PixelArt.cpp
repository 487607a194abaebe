/*
 * Turns pictures into text and back, so that tests can state expected pixels as rows of
 * characters. Art and FromArt read the same table of characters and colours, so a new colour needs
 * one entry there to work both ways. Comparisons ignore the alpha byte. Mismatched sizes are
 * recorded as test failures without ending the helper.
 */
#include "PixelArt.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rastertest {

namespace {

const std::vector<std::pair<char, QRgb>>& Legend()
{
    static const std::vector<std::pair<char, QRgb>> legend = {
        {'.', qRgb(255, 255, 255)}, {'#', qRgb(0, 0, 0)}, {'r', kRed.rgb()}, {'g', kGreen.rgb()}, {'b', kBlue.rgb()}};
    return legend;
}

}  // namespace

QImage Filled(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

std::string Art(const QImage& image)
{
    std::string art;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Stays if no colour in the table matches exactly.
            char c = '?';
            for (const auto& [symbol, rgb] : Legend())
                if ((image.pixel(x, y) & 0x00FFFFFFu) == (rgb & 0x00FFFFFFu))
                    c = symbol;
            art += c;
        }
        // The last row gets a newline too, so expected strings must end in one.
        art += '\n';
    }
    return art;
}

QImage FromArt(const std::string& art)
{
    std::vector<std::string> rows;
    std::istringstream lines(art);
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    // The first row sets the width for all rows.
    QImage image(int(rows.empty() ? 0 : rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_EQ(rows[std::size_t(y)].size(), std::size_t(image.width())) << "row " << y;
        for (int x = 0; x < image.width(); ++x) {
            // A character missing from the table becomes this grey, which Art shows as '?'.
            QRgb rgb = qRgb(128, 128, 128);
            for (const auto& [symbol, colour] : Legend())
                if (rows[std::size_t(y)][std::size_t(x)] == symbol)
                    rgb = colour;
            image.setPixel(x, y, rgb);
        }
    }
    return image;
}

std::vector<std::pair<int, int>> Differences(const QImage& a, const QImage& b)
{
    std::vector<std::pair<int, int>> points;
    EXPECT_EQ(a.size(), b.size());
    // Compares just the area both pictures have.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if ((a.pixel(x, y) & 0x00FFFFFFu) != (b.pixel(x, y) & 0x00FFFFFFu))
                points.emplace_back(x, y);
    return points;
}

}  // namespace rastertest
