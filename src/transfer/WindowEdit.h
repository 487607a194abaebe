// An edit that runs inside one picture window (the text entry, the inset
// placement). The window owns it while it is open and hands it the mouse
// events of its client area and the keys typed into it.
#pragma once

#include <Qt>

class QKeyEvent;

class WindowEdit {
public:
    virtual ~WindowEdit() = default;

    // Positions are client pixels of the window (not picture pixels). A move
    // gets the buttons held down (none while the pointer only hovers).
    virtual void MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) = 0;
    virtual void MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers) = 0;
    virtual void MouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) = 0;
    // Every key pressed (Esc, arrows, …), then, for keys that type a
    // character (Enter, Backspace and Esc included), the same event again.
    virtual void KeyDown(QKeyEvent& event) = 0;
    virtual void KeyPress(QKeyEvent& event) = 0;

    // The window closes, or its transmission ends, while the edit is open:
    // leave no trace of the edit (flags, edit lock, caption hint, caret,
    // pointer, work copy, insets) and show the picture as it is.
    virtual void EndAbruptly() = 0;
};
