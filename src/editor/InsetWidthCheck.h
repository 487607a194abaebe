// The check of the typed inset width: the first 10 characters, leading
// blanks skipped, an optional sign, then decimal digits or "$" and
// hexadecimal digits, as a 32-bit integer from 0 to PictureWidth.
#pragma once

#include <QString>

#include <optional>

struct InsetWidthCheck {
    enum class Outcome { Passed, Empty, Refused };
    Outcome outcome = Outcome::Empty;
    int value = 0;  // when passed
    QString kept;   // the characters judged (shown in the warning)
};

InsetWidthCheck CheckInsetWidth(const QString& text);

// A 32-bit integer in the program's number syntax; nothing on any error.
std::optional<qint32> ParseInteger32(const QString& text);
