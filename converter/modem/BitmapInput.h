#pragma once
// The picture `encode` sends: a bitmap file, checked by its headers before
// anything else is read, so that a device or an endless file is refused and
// a file cut short never lends its missing rows from memory.

#include <QByteArray>
#include <QImage>

#include <optional>
#include <string>

namespace kt9 {

// Larger than any picture a converter is given; what the header may declare.
inline constexpr qint64 kMostBitmapBytes = qint64(64) << 20;

// A regular file (after links) holding an uncompressed bitmap whole.
std::optional<QImage> ReadBitmapFile(const std::string& path, std::string* error);

// The same for the bytes of a file; `error` says why not (without a path).
std::optional<QImage> DecodeBitmap(const QByteArray& bytes, std::string* error);

}  // namespace kt9
