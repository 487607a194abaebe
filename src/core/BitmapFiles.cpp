#include "core/BitmapFiles.h"

#include "core/RunLengthBitmap.h"
#include "core/WholeFileSave.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cstdint>
#include <cstdlib>

namespace bitmapfile {

namespace {

std::uint32_t Le32(const QByteArray& bytes, int at)
{
    auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::uint16_t Le16(const QByteArray& bytes, int at)
{
    auto b = [&](int i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at + i])); };
    return static_cast<std::uint16_t>(b(0) | b(1) << 8);
}

constexpr int FileHeader = 14;
constexpr std::uint32_t Rgb = 0;
constexpr std::uint32_t RunLength8 = 1;
constexpr std::uint32_t RunLength4 = 2;
constexpr std::uint32_t BitFields = 3;
// Larger sides than any picture here; they keep the size sums far from overflow.
constexpr qint64 MaxSide = 1 << 16;

struct Header {
    qint64 dataOffset = 0;
    std::uint32_t infoSize = 0;
    qint64 width = 0;
    qint64 height = 0;  // negative: rows from the top down
    int bitCount = 0;
    std::uint32_t compression = Rgb;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
};

// The fields of the headers; nothing when they make no sense.
std::optional<Header> ParseHeader(const QByteArray& head)
{
    if (head.size() < FileHeader + 12 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    Header h;
    h.dataOffset = Le32(head, 10);
    h.infoSize = Le32(head, FileHeader);
    if (h.infoSize == 12) {  // the old core header: 16-bit sizes
        h.width = Le16(head, 18);
        h.height = Le16(head, 20);
        h.bitCount = Le16(head, 24);
    } else {
        if (head.size() < FileHeader + 24)
            return std::nullopt;
        h.width = static_cast<std::int32_t>(Le32(head, 18));
        h.height = static_cast<std::int32_t>(Le32(head, 22));
        h.bitCount = Le16(head, 28);
        h.compression = Le32(head, 30);
        h.imageSize = Le32(head, 34);
        if (h.infoSize >= 36 && head.size() >= FileHeader + 36)
            h.colorsUsed = Le32(head, 46);
    }
    if (h.width <= 0 || h.width > MaxSide || h.height == 0 || std::llabs(h.height) > MaxSide || h.bitCount <= 0 ||
        h.bitCount > 32)
        return std::nullopt;
    return h;
}

bool IsRunLength(const Header& h)
{
    return (h.compression == RunLength8 && h.bitCount == 8) || (h.compression == RunLength4 && h.bitCount == 4);
}

// Bytes the file must hold by its own headers.
qint64 PromisedSize(const Header& h)
{
    if (h.compression != Rgb && h.compression != BitFields)
        return h.dataOffset + h.imageSize;  // run-length data: only its stated size is known
    const qint64 stride = (h.width * h.bitCount + 31) / 32 * 4;
    return h.dataOffset + stride * std::llabs(h.height);
}

std::optional<QImage> ReadRunLength(QFile& file, const Header& h)
{
    // Bottom-up only; the whole file in memory, no larger than a picture may be.
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    if (h.height < 0 || file.size() > limit || h.width * h.height * 4 > limit)
        return std::nullopt;
    const int fullPalette = 1 << h.bitCount;
    RunLengthLayout layout;
    layout.dataOffset = h.dataOffset;
    layout.paletteOffset = FileHeader + qint64(h.infoSize);
    layout.paletteSize =
        h.colorsUsed > 0 && h.colorsUsed < std::uint32_t(fullPalette) ? int(h.colorsUsed) : fullPalette;
    layout.width = int(h.width);
    layout.height = int(h.height);
    layout.bitCount = h.bitCount;
    return DecodeRunLength(file.readAll(), layout);
}

}  // namespace

std::optional<QImage> Read(const QString& path)
{
    // Only a plain file, after links: opening a FIFO would wait for a writer
    // and a device may never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto header = ParseHeader(file.peek(64));
    if (!header || file.size() < PromisedSize(*header))
        return std::nullopt;
    if (IsRunLength(*header))
        return ReadRunLength(file, *header);
    QImageReader reader(&file, "BMP");
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}

QString Write(const QImage& picture, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        return writer.errorString();
    return SaveWholeFile(path, bytes);
}

}  // namespace bitmapfile
