#include "BitmapFiles.h"

#include "WholeFileSave.h"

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

// Bytes the file must hold by its own headers; nothing when they make no sense.
std::optional<qint64> PromisedSize(const QByteArray& head)
{
    constexpr int FileHeader = 14;
    if (head.size() < FileHeader + 12 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const qint64 dataOffset = Le32(head, 10);
    const std::uint32_t infoSize = Le32(head, FileHeader);
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    if (infoSize == 12) {  // the old core header: 16-bit sizes
        width = Le16(head, 18);
        height = Le16(head, 20);
        bitCount = Le16(head, 24);
    } else {
        if (head.size() < FileHeader + 24)
            return std::nullopt;
        width = static_cast<std::int32_t>(Le32(head, 18));
        height = std::llabs(static_cast<std::int32_t>(Le32(head, 22)));
        bitCount = Le16(head, 28);
        compression = Le32(head, 30);
        imageSize = Le32(head, 34);
    }
    if (width <= 0 || height <= 0 || bitCount <= 0)
        return std::nullopt;
    constexpr std::uint32_t Rgb = 0;
    constexpr std::uint32_t BitFields = 3;
    if (compression != Rgb && compression != BitFields)
        return dataOffset + imageSize;  // run-length data: only its stated size is known
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    return dataOffset + stride * height;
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
    const QByteArray head = file.peek(64);
    const auto promised = PromisedSize(head);
    if (!promised || file.size() < *promised)
        return std::nullopt;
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
