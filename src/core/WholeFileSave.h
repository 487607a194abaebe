// Saving a whole file so that a failed save leaves the old one as it was.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `content` as the file at `path` (through a symlink, to its target).
// A new file replaces the old one once it is complete. Where the folder takes
// no new file but the file itself may be written, it is overwritten in place:
// only after checking the free space and the size limit, in one pass from
// memory, and a write that still fails puts the old bytes back.
// Empty on success, else the system's message.
QString SaveWholeFile(const QString& path, const QByteArray& content);
