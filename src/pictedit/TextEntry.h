// The text edit of a picture window: in the entry step a caret is placed
// with the mouse and typed lines are drawn into the picture at every key,
// optionally over a shadow; in the placing step the finished block, shown
// by a dashed frame, is dragged to its place. A right click ends each step.
#pragma once

#include "pictedit/TextLines.h"
#include "transfer/WindowEdit.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

#include <cstdint>

class TScanDraw;

class TextEntry : public WindowEdit {
public:
    // StartTextEntry (message 1235): EditWindow and ShadowTextOn are set by
    // the main window; the edit opens on the window.
    static void Start(TScanDraw& window);

    // ApplyTextFont (message 1236): TextFont has changed.
    void ApplyTextFont();

    void MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) override;
    void MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers) override;
    void MouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) override;
    void KeyDown(QKeyEvent& event) override;
    void KeyPress(QKeyEvent& event) override;
    void EndAbruptly() override;

    const TextLines& Lines() const { return lines_; }
    std::int16_t LineHeight() const { return lineHeight_; }
    std::int16_t BlockWidth() const { return blockWidth_; }
    // The block in client pixels: its top-left corner and the frame's size.
    QRect BlockFrame() const;
    bool Placing() const { return placing_; }

    explicit TextEntry(TScanDraw& window);

private:
    // The font on the picture: the line height and the shadow offset follow it.
    void TakeFont();
    void CreateTextCaret();
    void PlaceCaret();
    void RedrawTextBlock();
    void DrawBlockFrame();
    void Typed(QChar character);
    void EndEntryStep(const QString& hint);
    void EndTextEdit();

    TScanDraw& window_;
    TextLines lines_;
    QFont font_;
    QColor color_;
    std::int16_t lineHeight_ = 0;
    std::int16_t blockWidth_ = 0;
    QPoint edit_;  // EditX, EditY
    QPoint drag_;  // DragX, DragY
    bool mouseDragging_ = false;
    bool placing_ = false;
};
