/*
 * Holds the fixture parts that need the editor's widget types: choosing a tool through its button
 * and reading the displayed picture.
 */
#include "EditorFixture.h"

#include "editor/DrawingArea.h"

#include <QButtonGroup>
#include <QToolButton>

void EditorTest::Choose(EditorToolKind kind)
{
    // The order must follow the values of EditorToolKind, which index this array.
    QToolButton* buttons[] = {editor->tool_freihand, editor->tool_linie, editor->tool_kreis, editor->tool_rechteck,
        editor->tool_RndRect, editor->tool_pipette, editor->tool_eimer, editor->tool_spray, editor->tool_radiergummi};
    QToolButton* button = buttons[static_cast<int>(kind)];
    button->click();
    ASSERT_EQ(editor->EditorTool, kind);
}

const QImage& EditorTest::Screen() const { return editor->blatt->Surface(); }
