// Whole pictures in and out of a picture window: bitmap files, the
// clipboard, and the hand-over to and back from the picture editor.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

class TScanDraw;

// Reads PictureFileName into the window (one just created, before its first
// paint): the caption becomes the file name, the picture is fitted into the
// frame. An unreadable file leaves the picture as it was, after the message
// "Bild konnte nicht gelesen werden!".
void LoadPictureFile(TScanDraw& window);

// The clipboard picture fitted into the window's picture, shown at once;
// nothing when the clipboard holds no picture (message 1230).
void PasteFromClipboard(TScanDraw& window);
// "Aus Zwischenablage": the same steps on a window just created.
void FillFromClipboard(TScanDraw& window);

// The picture to the clipboard (message 1231).
void CopyPicture(TScanDraw& window);

// The window's save dialog, then the picture as a 24-bit bitmap file
// (message 1232). Each window offers the name last chosen in it.
void SavePicture(TScanDraw& window);

// The picture into WorkCopy, then the picture editor, modally (message 1229).
void OpenEditor(TScanDraw& window);
// WorkCopy back into the picture, " *" appended to the caption (message 1237).
void TakeEditorResult(TScanDraw& window);

// A Windows bitmap file as a 32-bit RGB image; nothing when the file cannot
// be read, is no bitmap, or is shorter than its header promises.
std::optional<QImage> ReadBitmapFile(const QString& path);
// Writes a 24-bit bitmap file; false when it could not be written (an
// existing file is then left as it was).
bool WriteBitmapFile(const QImage& picture, const QString& path);

// Whether the clipboard holds a picture.
bool ClipboardHoldsPicture();
// The clipboard picture as 32-bit RGB, or nothing.
std::optional<QImage> ClipboardPicture();
