// The lines typed in a text entry: up to 31 lines of at most 80 characters
// of the Windows ANSI code page; the last line is the current one.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class TextLines {
public:
    static constexpr int LineCount = 31;
    static constexpr int MaxLineLength = 80;

    // What a typed character code does.
    enum class Effect { Nothing, Changed };

    // A character of code 32 to 255: appended unless the line is full.
    Effect Type(QChar character);
    // Removes the last character, or goes back to the end of the previous
    // line from an empty one (nothing is removed from that line).
    Effect Backspace();
    // Starts a new line; on the last line nothing happens.
    Effect Enter();

    const QString& Line(int index) const { return lines_[index]; }
    const QString& CurrentLine() const { return lines_[LineIndex]; }

    std::int16_t LineIndex = 0;
    std::int16_t LineLength = 0;

private:
    std::array<QString, LineCount> lines_;
};

// Whether a character has a code from 32 to 255 in the Windows ANSI code
// page (the Delete key's code 127 is no character).
bool IsAnsiCharacter(QChar character);
