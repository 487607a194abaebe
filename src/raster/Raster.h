// Drawing primitives with the pixel semantics the program relies on, on
// QImage (Format_RGB32). Boxes cover the smaller corner to the larger minus
// one, lines exclude their end point, pens draw in copy or not-xor mode.
// An image drawn on that is not 32 bits per pixel is first converted to
// Format_RGB32.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

namespace raster {

// Nearest integer, halves to the even neighbour (190.5 → 190, 191.5 → 192).
int RoundHalfEven(double value);

enum class PenMode { Copy, NotXor };  // NotXor: pixel := NOT (pen XOR pixel)
enum class PenStyle { Solid, Dash, Dot };

struct Pen {
    QColor color = Qt::black;
    int width = 1;  // 1 .. 256; Dash and Dot are drawn 1 pixel wide
    PenStyle style = PenStyle::Solid;
    PenMode mode = PenMode::Copy;
};

struct Brush {
    bool hollow = true;  // hollow: figures are outlines only
    QColor color = Qt::white;
};

// A drawing context on one image, like a device context: pen, brush and a
// current position. The image must outlive the canvas. Coordinates beyond
// ±16384 are clamped.
class Canvas {
public:
    explicit Canvas(QImage& image);

    Pen pen;
    Brush brush;

    QImage& image() { return *image_; }

    void MoveTo(int x, int y);
    // Line from the current position to (x, y), end point excluded; (x, y)
    // becomes the current position. Wide pens have round caps of width div 2
    // at both ends. Dash and dot patterns start afresh with every line.
    void LineTo(int x, int y);
    // Figures cover x from min(x1,x2) to max(x1,x2) - 1, likewise y; outline
    // with the pen, inside with the brush unless it is hollow, both in the
    // pen's mode and each pixel once. A wide pen is centred on the outline.
    // Dashes and dots run clockwise from the top-left corner; their gaps are
    // left as they were.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    // Fills the 4-connected area of exactly the colour at (x, y) with the
    // brush colour in the pen's mode (nothing when the point is outside, the
    // area is already that colour or the brush is hollow).
    void FloodFill(int x, int y);

private:
    QImage* image_;
    int penX_ = 0;
    int penY_ = 0;
};

// Points outside the image are ignored; GetPixel answers nothing there.
void SetPixel(QImage& image, int x, int y, const QColor& color);
std::optional<QColor> GetPixel(const QImage& image, int x, int y);

// Copies the source rectangle onto the target rectangle, stretching by
// nearest neighbour (no smoothing), pixels copied as they are. Each target
// pixel takes the source pixel under its centre; target pixels whose source
// lies outside the source image keep their colour.
void StretchCopy(const QImage& source, const QRect& sourceRect, QImage& target, const QRect& targetRect);
// The whole source stretched onto the whole target.
void StretchCopy(const QImage& source, QImage& target);

// Font of a pixel height (not points), so text looks the same on every host;
// glyphs are not smoothed, so text pixels are exactly the text colour.
QFont PixelFont(const QString& family, int pixelHeight, bool bold);

// Text with its top-left corner at (x, y). With a background colour the text
// cell is filled first (opaque output), otherwise only the glyphs are drawn.
void TextOut(QImage& image, int x, int y, const QString& text, const QFont& font, const QColor& color,
    std::optional<QColor> background = std::nullopt);
// Width and height of the text as TextOut draws it.
QSize TextExtent(const QString& text, const QFont& font);

}  // namespace raster
