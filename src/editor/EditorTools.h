// The editor's drawing tools, one small unit each on a shared base. A tool
// sees only the narrow environment below: the working canvas (on
// EditorBitmap, with the pen and brush of the press), the screen canvas (on
// the drawing area's surface), the points of the stroke and a few requests.
#pragma once

#include "core/Cursors.h"
#include "raster/Raster.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPoint>

#include <array>
#include <functional>
#include <memory>

enum class EditorToolKind { Freehand, Line, Ellipse, Rectangle, RoundRect, Pipette, Fill, Spray, Eraser, Placing };

// The points of one stroke, in drawing-area pixels.
struct StrokePoints {
    QPoint EditorStartPoint;  // where the button went down
    QPoint EditorPrevPoint;   // the working stroke runs from here ...
    QPoint EditorCurPoint;    // ... to here
    QPoint EditorBandPoint;   // far corner of the rubber band on screen
    bool EditorRightButton = false;
};

class ToolEnvironment {
public:
    virtual ~ToolEnvironment() = default;
    virtual raster::Canvas& WorkCanvas() = 0;
    virtual raster::Canvas& ScreenCanvas() = 0;
    virtual StrokePoints& Points() = 0;
    // Shows what was drawn on the screen canvas.
    virtual void ShowScreen() = 0;
    // The drawing area's repaint (blattPaint).
    virtual void Repaint() = 0;
    // The working pen and brush as the operator set them.
    virtual const QPen& Pen() const = 0;
    virtual const QBrush& Brush() const = 0;
    virtual void SetForegroundColor(const QColor& color) = 0;
    virtual void SetBackgroundColor(const QColor& color) = 0;
    // Runs a long step under the wait cursor.
    virtual void Busy(const std::function<void()>& step) = 0;
    // A uniformly distributed integer 0 … n − 1.
    virtual int Random(int n) = 0;
};

class DrawingTool {
public:
    virtual ~DrawingTool() = default;
    // Left-button strokes of figures and lines are outlines only.
    virtual bool HollowOnLeft() const { return false; }
    // The screen pen and brush follow the working ones; otherwise the screen
    // draws a 1-pixel black rubber band with a hollow brush.
    virtual bool DrawsOnScreen() const { return false; }
    // The tool's own part of the press, after pens and points are set.
    virtual void Press(ToolEnvironment&, Qt::MouseButton) {}
    // A move while the button is held.
    virtual void Move(ToolEnvironment& env, QPoint q) { env.Points().EditorBandPoint = q; }
    // The working stroke into EditorBitmap.
    virtual void Stroke(ToolEnvironment&) {}
    virtual CursorSlot Cursor() const = 0;
};

// The unit of each tool, for the life of the editor.
using EditorToolSet = std::array<std::unique_ptr<DrawingTool>, 10>;
EditorToolSet MakeEditorTools();
inline DrawingTool& ToolOf(const EditorToolSet& tools, EditorToolKind kind)
{
    return *tools[static_cast<std::size_t>(kind)];
}
