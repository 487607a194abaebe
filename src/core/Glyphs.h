// The pictures of the tool buttons of the main window and the editor, drawn
// in code so the program carries no image files of others; a command has the
// same picture wherever its button is. Each is a small 20 × 20 icon; Qt
// derives the greyed look of a disabled button from it.
#pragma once

#include <QIcon>

enum class Glyph {
    // Commands of both windows
    Load,
    Save,
    Copy,
    Paste,
    InsetLoad,
    Inset,
    // The main window's
    Exit,
    New,
    FromClipboard,
    Show,
    Qrm,
    Filter,
    Text,
    Font,
    ShadowText,
    Paint,
    Browse,
    // The editor's
    InsetSize,
    PenWidth,
    Undo,
    Clear,
    Freehand,
    Line,
    Ellipse,
    Rectangle,
    RoundRect,
    Pipette,
    Spray,
    Fill,
    Eraser,
};

QIcon GlyphIcon(Glyph glyph);
