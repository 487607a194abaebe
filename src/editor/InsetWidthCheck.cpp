/*
 * Turns the typed text into an inset width or a reason for having none. CheckInsetWidth cuts the
 * text, has ParseInteger32 read it, and then applies the range. Parsing accepts the text whole or
 * not at all, so a trailing blank or stray letter refuses it.
 */
#include "editor/InsetWidthCheck.h"

#include "core/Globals.h"

#include <limits>

namespace {
constexpr int KeptCharacters = 10;

int DigitValue(QChar c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c.unicode() - '0';
    else if (base == 16 && c.toLower() >= 'a' && c.toLower() <= 'f')
        value = c.toLower().unicode() - 'a' + 10;
    return value < base ? value : -1;
}
}  // namespace

std::optional<qint32> ParseInteger32(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    // A sign or "$" with no digit after it is not a number.
    if (i == text.size())
        return std::nullopt;
    // Hexadecimal spells the 32 bits; decimal must fit the signed range.
    const qint64 limit = base == 16 ? std::numeric_limits<quint32>::max()
                                    : qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so the 64-bit value stays far from overflow however long the
        // text is.
        if (value > limit)
            return std::nullopt;
    }
    // Values above the signed range wrap: "$FFFFFFFF" becomes -1, and with a minus in front it
    // becomes 1.
    if (base == 16)
        value = static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<qint32>(negative ? -value : value);
}

InsetWidthCheck CheckInsetWidth(const QString& text)
{
    InsetWidthCheck check;
    // The rest is ignored, not refused: "00000000123" is judged as "0000000012", which is 12.
    check.kept = text.left(KeptCharacters);
    // Only a text without characters counts as Empty; blanks alone go on to be refused.
    if (check.kept.isEmpty())
        return check;
    const auto value = ParseInteger32(check.kept);
    if (value && *value >= 0 && *value <= PictureWidth) {
        check.outcome = InsetWidthCheck::Outcome::Passed;
        check.value = *value;
    } else {
        check.outcome = InsetWidthCheck::Outcome::Refused;
    }
    return check;
}
