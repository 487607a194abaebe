// Windows bitmap files in and out, for the editor and its load dialog.
// Reading forces the BMP format and refuses a file shorter than its header
// promises (the image reader would fill the missing rows with black).
#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace bitmapfile {

// The picture as 32-bit RGB; nothing when the file is missing, no plain
// file (a FIFO, a device, also behind a symlink), no bitmap, or cut short.
std::optional<QImage> Read(const QString& path);

// Writes a 24-bit bitmap file, replacing an existing one only once the new
// one is complete. Empty on success, else the system's message.
QString Write(const QImage& picture, const QString& path);

}  // namespace bitmapfile
