// What the text entry and the inset placement share: the commands an edit
// locks, the clean work copy of the picture, the caption hint, the dashed
// not-xor frame on the screen surface and the end of an edit.
#pragma once

#include <QCursor>
#include <QPoint>
#include <QSize>
#include <QString>

class TScanDraw;

// The 17 commands no other edit or picture operation may use while an edit runs.
void DisableEditCommands();
// The commands an edit gives back when the operator ends it.
void EnableCommandsAfterEdit();

// WorkCopy := a copy of the window's picture.
void TakeWorkCopy(const TScanDraw& window);
// The picture := WorkCopy, which removes everything the edit drew.
void RestoreFromWorkCopy(TScanDraw& window);

// The caption is kept and the hint shown instead; the caption comes back.
void ShowEditHint(TScanDraw& window, const QString& hint);
void RestoreCaption(TScanDraw& window);

// The pointer shape over the window's picture.
void SetPointer(TScanDraw& window, const QCursor& cursor);

// The dashed frame from corner to corner + size on the surface: black,
// 1 pixel, not-xor, no fill, so drawing it twice removes it.
void DrawEditFrame(TScanDraw& window, QPoint corner, QSize size);

// The window closes or its transmission ends with the edit open: no trace of
// the edit stays but what it drew into the picture.
void EndEditAbruptly(TScanDraw& window);
