// A fresh editor opened on a picture, after a fresh start of the program.
#pragma once

#include "FreshStart.h"
#include "core/Globals.h"
#include "editor/Editor.h"
#include "editor/Vorschau.h"

#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <memory>

class EditorTest : public FreshStartTest {
protected:
    void SetUp() override
    {
        delete Vorschau2;  // each test starts with a fresh load dialog
        editor = std::make_unique<TForm1>();
    }
    void TearDown() override { editor.reset(); }

    // Hands the picture over as the picture window does and opens the dialog.
    void Open(const QImage& picture)
    {
        WorkCopy = picture;
        editor->show();
    }
    void Press(Qt::MouseButton button, QPoint p) { editor->blattMouseDown(button, p); }
    void MoveTo(QPoint p) { editor->blattMouseMove(p); }
    void Release(Qt::MouseButton button, QPoint p) { editor->blattMouseUp(button, p); }
    void Click(Qt::MouseButton button, QPoint p)
    {
        Press(button, p);
        Release(button, p);
    }
    void Stroke(Qt::MouseButton button, QPoint from, QPoint to)
    {
        Press(button, from);
        MoveTo(to);
        Release(button, to);
    }
    void Choose(EditorToolKind kind);
    const QImage& Bitmap() const { return editor->EditorBitmap; }
    const QImage& Screen() const;

    std::unique_ptr<TForm1> editor;
};

inline const QColor White(255, 255, 255);
inline const QColor Red(255, 0, 0);
inline const QColor Black(0, 0, 0);
