// The editor's button pictures, drawn in code.
#pragma once

#include <QIcon>

enum class EditorGlyph {
    Load, Save, Copy, Paste, InsetLoad, InsetPaste, InsetSize, PenWidth, Undo, Clear,
    Freehand, Line, Ellipse, Rectangle, RoundRect, Pipette, Spray, Fill, Eraser,
};

QIcon EditorGlyphIcon(EditorGlyph glyph);
