// What the text entry and the inset placement share: the commands an edit
// locks, the clean work copy of the picture, the caption hint, the dashed
// not-xor frame on the screen surface and the end of an edit.
#pragma once

#include "transfer/WindowEdit.h"

#include <QCursor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class TScanDraw;

// The edit opens on the window: it holds the lock, the 17 commands no other
// edit or picture operation may use are disabled, the caption shows the hint.
void BeginEdit(TScanDraw& window, std::unique_ptr<WindowEdit> edit, std::uint8_t mode, const QString& hint);

// WorkCopy := a copy of the window's picture.
void TakeWorkCopy(const TScanDraw& window);
// The picture := WorkCopy, which removes everything the edit drew.
void RestoreFromWorkCopy(TScanDraw& window);

// The pointer shape over the window's picture.
void SetPointer(TScanDraw& window, const QCursor& cursor);

// The dashed frame from corner to corner + size on the surface: black,
// 1 pixel, not-xor, no fill, so drawing it twice removes it.
void DrawEditFrame(TScanDraw& window, QPoint corner, QSize size);

// The operator ends the edit: the picture keeps what the edit drew last, the
// lock, the commands and the caption come back, the edit is destroyed.
void EndEdit(TScanDraw& window);
// The window closes or its transmission ends with the edit open: no trace of
// the edit stays but what it drew into the picture.
void EndEditAbruptly(TScanDraw& window);
