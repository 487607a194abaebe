/*
 * Reads a picture file under the wait cursor and reports a failure in the caller's words.
 */
#include "editor/PictureRead.h"

#include "core/BitmapFiles.h"
#include "core/WaitCursor.h"

std::optional<QImage> ReadPictureOrTell(const QString& path, MessageKind kind, const QString& message)
{
    WaitCursor wait;
    std::optional<QImage> picture = bitmapfile::Read(path);
    // Restored first, so the message does not appear under the wait cursor.
    wait.Restore();
    if (!picture)
        Dialogs().ShowMessage(kind, message);
    return picture;
}
