// The tool buttons' pictures, drawn in code so the program carries no image
// files of others. Each is a small 20 × 20 icon; Qt derives the greyed look
// of a disabled button from it.
#pragma once

#include <QIcon>

enum class Glyph {
    Exit, Load, Save, New, FromClipboard, Copy, Paste, Show, Qrm, Filter,
    InsetLoad, Inset, Text, Font, ShadowText, Paint, Browse,
};

QIcon GlyphIcon(Glyph glyph);
