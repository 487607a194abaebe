#include "PictureRead.h"

#include "BitmapFiles.h"
#include "WaitCursor.h"

std::optional<QImage> ReadPictureOrTell(const QString& path, MessageKind kind, const QString& message)
{
    WaitCursor wait;
    std::optional<QImage> picture = bitmapfile::Read(path);
    wait.Restore();
    if (!picture)
        Dialogs().ShowMessage(kind, message);
    return picture;
}
