/*
 * Loads uncompressed BMP pictures, checking the headers before Qt's decoder sees the data.
 * NeededBytes works out from the first 54 bytes how long the picture must be and refuses what is
 * malformed, compressed or too large. DecodeBitmap holds the actual length against that, and
 * ReadBitmapFile uses the same figure to limit how much it reads. Failures give no value and a
 * message in *error.
 */
#include "modem/BitmapInput.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

namespace kt9 {

namespace {

constexpr qint64 kFileHeader = 14;
constexpr qint64 kMostSide = 1 << 16;

// Little-endian number of up to 4 bytes; the caller makes sure that they lie within the array.
std::uint32_t Le(const QByteArray& bytes, qint64 at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[qsizetype(at + i)])) << (8 * i);
    return value;
}

// The bytes an uncompressed bitmap needs by its headers; nothing when they make
// no sense or promise a compression (whose runs could leave rows unwritten).
std::optional<qint64> NeededBytes(const QByteArray& head, std::string* error)
{
    if (head.size() < kFileHeader + 16 || head[0] != 'B' || head[1] != 'M') {
        *error = "not a BMP picture";
        return std::nullopt;
    }
    const qint64 offset = Le(head, 10, 4);
    const std::uint32_t info = Le(head, kFileHeader, 4);
    // The 12-byte core header has 16-bit unsigned sizes and no compression field, so its fields
    // lie elsewhere.
    const bool core = info == 12;
    if (!core && (info < 40 || head.size() < kFileHeader + 40)) {
        *error = "not a BMP picture";
        return std::nullopt;
    }
    const qint64 width = core ? qint64(Le(head, 18, 2)) : qint64(std::int32_t(Le(head, 18, 4)));
    // A negative height marks rows stored top down; only its size counts here. Widening before
    // llabs keeps even the lowest 32-bit value in range.
    const qint64 height = core ? qint64(Le(head, 20, 2)) : std::llabs(std::int32_t(Le(head, 22, 4)));
    const int bits = int(Le(head, core ? 24 : 28, 2));
    const std::uint32_t compression = core ? 0 : Le(head, 30, 4);
    constexpr std::uint32_t kRgb = 0;
    constexpr std::uint32_t kBitFields = 3;
    if (compression != kRgb && compression != kBitFields) {
        *error = "a compressed BMP picture (save it uncompressed)";
        return std::nullopt;
    }
    // These limits also keep the product below small: at most 65536 rows of 262144 bytes, 2^34 in
    // all, well within qint64.
    if (width <= 0 || height <= 0 || width > kMostSide || height > kMostSide || bits <= 0 || bits > 32) {
        *error = "not a readable BMP picture";
        return std::nullopt;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
    const qint64 needed = offset + (width * bits + 31) / 32 * 4 * height;
    if (needed > kMostBitmapBytes) {
        *error = "a BMP picture larger than " + std::to_string(kMostBitmapBytes >> 20) + " MB";
        return std::nullopt;
    }
    return needed;
}

}  // namespace

std::optional<QImage> DecodeBitmap(const QByteArray& bytes, std::string* error)
{
    const std::optional<qint64> needed = NeededBytes(bytes.left(kFileHeader + 40), error);
    if (!needed)
        return std::nullopt;
    if (bytes.size() < *needed) {
        *error = "a BMP picture cut short";
        return std::nullopt;
    }
    QImage image;
    // Bytes after the pixel rows are left out.
    if (!image.loadFromData(bytes.left(qsizetype(*needed)), "BMP")) {
        *error = "not a readable BMP picture";
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> ReadBitmapFile(const std::string& path, std::string* error)
{
    struct stat info {};
    // Checked before opening, since opening a named pipe could block until a writer comes. If stat
    // itself fails, the open below reports why.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *error = path + ": not a regular file";
        return std::nullopt;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    // Peeking leaves the position at the start, so the read below gets the headers again, and
    // never more than the needed bytes however long the file is.
    const std::optional<qint64> needed = NeededBytes(file.peek(kFileHeader + 40), error);
    const std::optional<QImage> image = needed ? DecodeBitmap(file.read(*needed), error) : std::nullopt;
    if (!image)
        *error = path + ": " + *error;
    return image;
}

}  // namespace kt9
