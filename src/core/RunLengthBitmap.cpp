#include "core/RunLengthBitmap.h"

#include <vector>

namespace bitmapfile {

namespace {

class RunLengthPainter {
public:
    RunLengthPainter(QImage& image, const std::vector<QRgb>& palette) : image_(image), palette_(palette) {}

    void Pixel(int index)
    {
        if (x_ < image_.width() && y_ < image_.height()) {
            const QRgb colour = index < int(palette_.size()) ? palette_[std::size_t(index)] : qRgb(0, 0, 0);
            image_.setPixel(x_, image_.height() - 1 - y_, colour);
        }
        ++x_;
    }
    void EndOfLine()
    {
        x_ = 0;
        ++y_;
    }
    void Jump(int right, int up)
    {
        x_ += right;
        y_ += up;
    }
    bool Done() const { return y_ >= image_.height(); }

private:
    QImage& image_;
    const std::vector<QRgb>& palette_;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace

std::optional<QImage> DecodeRunLength(const QByteArray& file, const RunLengthLayout& layout)
{
    if (layout.paletteOffset < 0 || layout.paletteOffset + qint64(layout.paletteSize) * 4 > file.size())
        return std::nullopt;
    const auto byte = [&](qint64 at) { return int(static_cast<unsigned char>(file[qsizetype(at)])); };
    std::vector<QRgb> palette;
    for (int i = 0; i < layout.paletteSize; ++i) {
        const qint64 at = layout.paletteOffset + qint64(i) * 4;
        palette.push_back(qRgb(byte(at + 2), byte(at + 1), byte(at)));
    }

    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(qRgb(0, 0, 0));
    RunLengthPainter painter(image, palette);
    const bool eightBits = layout.bitCount == 8;
    // The k-th pixel of a run packed into `value`: whole bytes, or nibbles high first.
    const auto pixelOf = [&](int value, int k) { return eightBits ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F); };

    qint64 at = layout.dataOffset;
    while (at + 1 < file.size() && !painter.Done()) {
        const int count = byte(at);
        const int value = byte(at + 1);
        at += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                painter.Pixel(pixelOf(value, k));
        } else if (value == 0) {
            painter.EndOfLine();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 1 >= file.size())
                break;
            painter.Jump(byte(at), byte(at + 1));
            at += 2;
        } else {
            // An absolute run of `value` pixels, padded to a whole number of words.
            const qint64 bytes = eightBits ? value : (value + 1) / 2;
            if (at + bytes > file.size())
                break;
            for (int k = 0; k < value; ++k)
                painter.Pixel(pixelOf(byte(at + (eightBits ? k : k / 2)), eightBits ? 0 : k));
            at += (bytes + 1) / 2 * 2;
        }
    }
    return image;
}

}  // namespace bitmapfile
