#include "pictedit/TextLines.h"

#include <algorithm>

bool IsAnsiCharacter(QChar character)
{
    const char16_t c = character.unicode();
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return true;
    // The printable characters of codes 128 to 159.
    static constexpr char16_t upper[] = {
        0x20AC,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0160,
        0x2039,
        0x0152,
        0x017D,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x02DC,
        0x2122,
        0x0161,
        0x203A,
        0x0153,
        0x017E,
        0x0178,
    };
    return std::find(std::begin(upper), std::end(upper), c) != std::end(upper);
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
