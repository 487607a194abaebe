// Whole pictures in and out of a picture window: bitmap files, the
// clipboard, and the hand-over to and back from the picture editor.
#pragma once

#include <QImage>

#include <optional>

class TScanDraw;

// Reads PictureFileName into a window just created and shows it: the
// caption becomes the file name, the picture is fitted into the frame. An
// unreadable file leaves the picture as it was, after the message
// "Bild konnte nicht gelesen werden!".
void LoadPictureFile(TScanDraw& window);

// The clipboard picture fitted into the window's picture, shown at once;
// nothing when the clipboard holds no picture (message 1230, and
// "Aus Zwischenablage" on a window just created).
void PasteFromClipboard(TScanDraw& window);

// The picture to the clipboard (message 1231).
void CopyPicture(TScanDraw& window);

// The window's save dialog, then the picture as a 24-bit bitmap file
// (message 1232). Each window offers the name last chosen in it; a file that
// cannot be written is reported and an existing one left as it was.
void SavePicture(TScanDraw& window);

// The picture into WorkCopy, then the picture editor, modally (message 1229).
void OpenEditor(TScanDraw& window);
// WorkCopy back into the picture, " *" appended to the caption (message 1237).
void TakeEditorResult(TScanDraw& window);

// Whether the clipboard holds a picture.
bool ClipboardHoldsPicture();
// The clipboard picture as 32-bit RGB, or nothing.
std::optional<QImage> ClipboardPicture();
