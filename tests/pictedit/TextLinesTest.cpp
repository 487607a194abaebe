/*
 * Checks the line store behind the text entry on its own, without a window or a picture.
 * Characters go in one at a time, Enter and Backspace move between lines, and their result tells
 * whether anything changed. Each test reads the current line, its index and its length afterwards.
 */
#include "pictedit/TextLines.h"

#include <gtest/gtest.h>

namespace {

void TypeText(TextLines& lines, const QString& text)
{
    for (QChar c : text)
        lines.Type(c);
}

TEST(TextLines, EnterStartsASecondLine)
{
    TextLines lines;
    TypeText(lines, "CQ");
    EXPECT_EQ(lines.Enter(), TextLines::Effect::Changed);
    TypeText(lines, "DE");
    EXPECT_EQ(lines.LineIndex, 1);
    EXPECT_EQ(lines.LineLength, 2);
    EXPECT_EQ(lines.Line(0), "CQ");
    EXPECT_EQ(lines.CurrentLine(), "DE");
}

TEST(TextLines, BackspaceAtALineStartReturnsWithoutDeleting)
{
    TextLines lines;
    TypeText(lines, "CQ");
    lines.Enter();
    EXPECT_EQ(lines.Backspace(), TextLines::Effect::Changed);
    EXPECT_EQ(lines.LineIndex, 0);
    EXPECT_EQ(lines.LineLength, 2);
    EXPECT_EQ(lines.CurrentLine(), "CQ");
    // Now that the caret is behind the text again, the same key does delete.
    EXPECT_EQ(lines.Backspace(), TextLines::Effect::Changed);
    EXPECT_EQ(lines.CurrentLine(), "C");
}

TEST(TextLines, BackspaceOnAnEmptyFirstLineDoesNothing)
{
    TextLines lines;
    EXPECT_EQ(lines.Backspace(), TextLines::Effect::Nothing);
    EXPECT_EQ(lines.LineIndex, 0);
    EXPECT_EQ(lines.LineLength, 0);
}

TEST(TextLines, TheEightyFirstCharacterIsNotStored)
{
    TextLines lines;
    TypeText(lines, QString(80, 'x'));
    lines.Type('y');
    EXPECT_EQ(lines.LineLength, 80);
    EXPECT_EQ(lines.CurrentLine(), QString(80, 'x'));
    // The refused character must not have raised the length, so one Backspace leads from 80 to 79.
    lines.Backspace();
    EXPECT_EQ(lines.LineLength, 79);
    EXPECT_EQ(lines.CurrentLine(), QString(79, 'x'));
}

TEST(TextLines, EnterOnTheLastLineChangesNothing)
{
    TextLines lines;
    // With 31 lines, 30 presses of Enter reach index 30; one more has nowhere to go.
    for (int i = 0; i < TextLines::LineCount - 1; ++i)
        EXPECT_EQ(lines.Enter(), TextLines::Effect::Changed);
    TypeText(lines, "73");
    EXPECT_EQ(lines.LineIndex, 30);
    EXPECT_EQ(lines.Enter(), TextLines::Effect::Nothing);
    EXPECT_EQ(lines.LineIndex, 30);
    EXPECT_EQ(lines.LineLength, 2);
    EXPECT_EQ(lines.CurrentLine(), "73");
}

TEST(TextLines, OnlyCharactersOfTheAnsiCodePageAreTyped)
{
    // The accepted set matches Windows-1252, not a plain range of codes: the euro and trade mark
    // signs lie above 0xFF and are typed, while U+0081 lies below it and is refused.
    const std::pair<char16_t, bool> cases[] = {
        {u' ', true},
        {u'~', true},
        {u'\x7f', false},
        {u'\x1b', false},
        {u'\t', false},
        {u'\u00a0', true},
        {u'\u00e4', true},
        {u'\u00ff', true},
        {u'\u20ac', true},
        {u'\u2122', true},
        {u'\u0081', false},
        {u'\u0142', false},
        {u'\u4e2d', false},
    };
    for (auto [code, typed] : cases)
        EXPECT_EQ(IsAnsiCharacter(QChar(code)), typed) << int(code);
}

}  // namespace
