// The inset edit of a picture window: a second picture, from the clipboard
// or a bitmap file, placed into the picture at its top-left corner with its
// aspect kept, then dragged by the left button, resized by its edges and
// drawn into the picture at every release. The right button ends it.
#pragma once

#include "transfer/WindowEdit.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class TScanDraw;

class InsetPlacement : public WindowEdit {
public:
    // StartInset in its three variants. EditWindow is set by the main window
    // for the first two; a dropped file takes the lock itself.
    static void StartFromClipboard(TScanDraw& window);
    static void StartFromChosenFile(TScanDraw& window);
    static void StartFromDroppedFile(TScanDraw& window);

    void MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) override;
    void MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers) override;
    void MouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) override;
    void KeyDown(QKeyEvent&) override {}
    void KeyPress(QKeyEvent&) override {}
    void EndAbruptly() override;

    // The inset frame in client pixels: corner and the scaled inset's size.
    QRect Frame() const;
    bool Moves() const { return moves_; }

    explicit InsetPlacement(TScanDraw& window);

private:
    // The file named by PictureFileName as the inset; on failure the lock
    // is given back after the message.
    static void StartFromFile(TScanDraw& window, const QString& failure);
    // Opens the edit with this source; WorkCopy and the lock are taken.
    static void Begin(TScanDraw& window, QImage source);
    void RescaleInset();
    void DrawInset(QPoint at);
    // The frame of the scaled inset, and the frame of InsetWidth × InsetHeight
    // that a resize drag shows.
    void DrawInsetFrame();
    void DrawResizeFrame();
    void Hover(QPoint pointer);
    void ResizeTo(QPoint pointer);
    void EndInsetEdit();

    TScanDraw& window_;
    QPoint edit_;  // EditX, EditY
    QPoint drag_;  // DragX, DragY
    bool mouseDragging_ = false;
    bool moves_ = true;        // InsetMoves
    bool frameShown_ = false;  // the frame of the scaled inset is on the surface
};
