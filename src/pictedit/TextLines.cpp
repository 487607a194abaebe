/*
 * Holds typed text in a fixed array of lines that is edited only at its end. LineIndex selects the
 * current line and LineLength mirrors its size, so both must change together with the text. The
 * returned Effect tells the caller whether to redraw.
 */
#include "pictedit/TextLines.h"

#include "core/Cp1252.h"

#include <algorithm>

bool IsAnsiCharacter(QChar character)
{
    const char16_t c = character.unicode();
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return true;
    // The printable characters of codes 128 to 159.
    return c != 0xFFFD && std::find(std::begin(Cp1252High), std::end(Cp1252High), c) != std::end(Cp1252High);
}

TextLines::Effect TextLines::Type(QChar character)
{
    if (LineLength < MaxLineLength) {
        lines_[LineIndex].append(character);
        ++LineLength;
    }
    // A full line is still redrawn, as every typed character is.
    return Effect::Changed;
}

TextLines::Effect TextLines::Backspace()
{
    if (LineLength > 0) {
        --LineLength;
        lines_[LineIndex].truncate(LineLength);
        return Effect::Changed;
    }
    if (LineIndex == 0)
        return Effect::Nothing;
    lines_[LineIndex].clear();
    --LineIndex;
    // Taken from the stored line: going back to "abc" gives 3, and the next Backspace removes the
    // "c".
    LineLength = static_cast<std::int16_t>(lines_[LineIndex].size());
    return Effect::Changed;
}

TextLines::Effect TextLines::Enter()
{
    if (LineIndex == LineCount - 1)
        return Effect::Nothing;
    ++LineIndex;
    LineLength = 0;
    lines_[LineIndex].clear();
    return Effect::Changed;
}
