/*
 * Carries out the editor's tools as objects without fields of their own; what they share, namely
 * the canvases, stroke points, pen and brush, comes from the ToolEnvironment. Press prepares the
 * canvases or acts at once, Move follows the pointer, and Stroke writes to the work canvas that
 * holds the picture. Track tools call Stroke from every Move. Figures only draw a band on the
 * screen canvas while moving and leave the final shape to Stroke. MakeEditorTools places the
 * objects in a set indexed by tool kind.
 */
#include "editor/EditorTools.h"

#include <cstdlib>

namespace {

// Line from EditorPrevPoint to EditorCurPoint, then a cap at the end point so
// that wide strokes look round (square for the eraser).
void LineWithCap(ToolEnvironment& env, bool squareCap)
{
    raster::Canvas& work = env.WorkCanvas();
    const StrokePoints& points = env.Points();
    const QPoint cur = points.EditorCurPoint;
    work.MoveTo(points.EditorPrevPoint.x(), points.EditorPrevPoint.y());
    work.LineTo(cur.x(), cur.y());
    // A thin line needs no cap, but its end pixel is set directly, so a press without movement
    // still leaves a dot.
    if (work.pen.width == 1) {
        raster::SetPixel(work.image(), cur.x(), cur.y(), work.pen.color);
        return;
    }
    // Width 8 gives r = 4 and a cap from cur - 4 to cur + 4; integer division turns width 3 into r
    // = 1.
    const int r = work.pen.width / 2;
    const int savedWidth = work.pen.width;
    const raster::Brush savedBrush = work.brush;
    // The cap is a filled shape whose size comes from r, and a wide outline would enlarge it. Pen
    // width and brush are put back afterwards because the next segment uses the same canvas.
    work.pen.width = 1;
    work.brush = raster::Brush{false, work.pen.color};
    if (squareCap)
        work.Rectangle(cur.x() - r, cur.y() - r, cur.x() + r, cur.y() + r);
    else
        work.Ellipse(cur.x() - r, cur.y() - r, cur.x() + r, cur.y() + r);
    work.pen.width = savedWidth;
    work.brush = savedBrush;
}

// Freehand, spray and eraser draw segment by segment while the button is held.
class TrackTool : public DrawingTool {
public:
    // Stroke draws from the previous to the current point, so the current point is set before it
    // and the previous one moves up only after it. Going from (5, 5) over (9, 5) to (9, 8) draws
    // two segments that meet at (9, 5). Advancing earlier would give segments without length.
    void Move(ToolEnvironment& env, QPoint q) override
    {
        StrokePoints& points = env.Points();
        points.EditorCurPoint = q;
        ShowSegment(env, q);
        Stroke(env);
        AfterSegment(env);
        points.EditorPrevPoint = points.EditorCurPoint;
    }

protected:
    // Empty hooks around Stroke: the pen tools use the first to draw ahead on screen, the spray
    // uses the second to repaint.
    virtual void ShowSegment(ToolEnvironment&, QPoint) {}
    virtual void AfterSegment(ToolEnvironment&) {}
};

// Freehand and eraser show the new segment on screen ahead of the repaint.
class PenTrackTool : public TrackTool {
public:
    bool DrawsOnScreen() const override { return true; }

protected:
    void StartOnScreen(ToolEnvironment& env)
    {
        raster::Canvas& screen = env.ScreenCanvas();
        const QPoint p = env.Points().EditorStartPoint;
        // ShowSegment only calls LineTo, which continues from the last position, so the first
        // segment needs this start. Copy mode makes the pen put down its own colour instead of
        // combining it with the screen.
        screen.MoveTo(p.x(), p.y());
        screen.pen.mode = raster::PenMode::Copy;
    }
    void ShowSegment(ToolEnvironment& env, QPoint q) override
    {
        // The line on screen has no cap; the picture gets one from Stroke, and it shows at the
        // next repaint.
        env.ScreenCanvas().LineTo(q.x(), q.y());
        env.ShowScreen();
    }
};

class FreehandTool : public PenTrackTool {
public:
    bool HollowOnLeft() const override { return true; }
    void Press(ToolEnvironment& env, Qt::MouseButton) override
    {
        // The right button draws in the background colour. Both canvases take it, or the line on
        // screen would differ from the one in the picture.
        if (env.Points().EditorRightButton) {
            env.ScreenCanvas().pen.color = env.Brush().color();
            env.WorkCanvas().pen.color = env.Brush().color();
        }
        StartOnScreen(env);
    }
    void Stroke(ToolEnvironment& env) override { LineWithCap(env, false); }
    CursorSlot Cursor() const override { return CursorSlot::Freehand; }
};

class EraserTool : public PenTrackTool {
public:
    static constexpr int MinimumWidth = 8;
    void Press(ToolEnvironment& env, Qt::MouseButton) override
    {
        // The eraser paints in the background colour whichever button is pressed, on both canvases
        // alike. A pen of width 3 is raised to 8, while one of width 12 is left as it is.
        for (raster::Canvas* canvas : {&env.ScreenCanvas(), &env.WorkCanvas()}) {
            canvas->pen.color = env.Brush().color();
            if (env.Pen().width() < MinimumWidth)
                canvas->pen.width = MinimumWidth;
        }
        StartOnScreen(env);
    }
    void Stroke(ToolEnvironment& env) override { LineWithCap(env, true); }
    CursorSlot Cursor() const override { return CursorSlot::Eraser; }
};

class SprayTool : public TrackTool {
public:
    // Dots of the working pen's colour in the square around the point.
    void Stroke(ToolEnvironment& env) override
    {
        raster::Canvas& work = env.WorkCanvas();
        const QPoint c = env.Points().EditorCurPoint;
        // Width 1 gives r = 5 and n = 10: ten dots at offsets from -5 to 4 in each direction.
        // Width 2 puts 20 dots into a 20 × 20 square, so wider pens spray more thinly per step.
        const int r = work.pen.width * 5;
        const int n = 2 * r;
        for (int i = 0; i < n; ++i) {
            const int x = c.x() + env.Random(n) - r;
            const int y = c.y() + env.Random(n) - r;
            raster::SetPixel(work.image(), x, y, work.pen.color);
        }
    }
    CursorSlot Cursor() const override { return CursorSlot::Spray; }

protected:
    // The dots go only into the picture, so without this repaint they would not appear during the
    // drag.
    void AfterSegment(ToolEnvironment& env) override { env.Repaint(); }
};

// Line, ellipse, rectangle and rounded rectangle: a not-xor rubber band while
// the button is held, the figure from the press point at release.
class FigureTool : public DrawingTool {
public:
    bool HollowOnLeft() const override { return true; }
    void Move(ToolEnvironment& env, QPoint q) override
    {
        StrokePoints& points = env.Points();
        raster::Canvas& screen = env.ScreenCanvas();
        // In not-xor mode drawing the same figure twice restores the screen. With the press at
        // (10, 10) and the band at (20, 20), a move to (30, 25) first redraws the old figure to
        // remove it, then draws the new one. The band point must therefore match what was drawn
        // last.
        Draw(screen, points.EditorStartPoint, points.EditorBandPoint);
        Draw(screen, points.EditorStartPoint, q);
        points.EditorBandPoint = q;
        env.ShowScreen();
    }
    void Stroke(ToolEnvironment& env) override
    {
        Draw(env.WorkCanvas(), env.Points().EditorPrevPoint, env.Points().EditorCurPoint);
    }

protected:
    virtual void Draw(raster::Canvas& canvas, QPoint a, QPoint b) = 0;
};

class LineTool : public FigureTool {
public:
    // The final line gets round ends; the band, drawn by Draw, has none.
    void Stroke(ToolEnvironment& env) override { LineWithCap(env, false); }
    CursorSlot Cursor() const override { return CursorSlot::Line; }

protected:
    void Draw(raster::Canvas& canvas, QPoint a, QPoint b) override
    {
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
    }
};

class EllipseTool : public FigureTool {
public:
    CursorSlot Cursor() const override { return CursorSlot::Ellipse; }

protected:
    void Draw(raster::Canvas& canvas, QPoint a, QPoint b) override { canvas.Ellipse(a.x(), a.y(), b.x(), b.y()); }
};

class RectangleTool : public FigureTool {
public:
    CursorSlot Cursor() const override { return CursorSlot::Rectangle; }

protected:
    void Draw(raster::Canvas& canvas, QPoint a, QPoint b) override { canvas.Rectangle(a.x(), a.y(), b.x(), b.y()); }
};

class RoundRectTool : public FigureTool {
public:
    CursorSlot Cursor() const override { return CursorSlot::RoundRect; }

protected:
    void Draw(raster::Canvas& canvas, QPoint a, QPoint b) override
    {
        // The last two arguments are a quarter of the width and height: from (10, 10) to (50, 30)
        // they are 10 and 5. The absolute values keep them positive when the figure is dragged up
        // or to the left.
        canvas.RoundRect(a.x(), a.y(), b.x(), b.y(), std::abs(a.x() - b.x()) / 4, std::abs(a.y() - b.y()) / 4);
    }
};

// Takes the colour shown on screen: the left button sets the foreground,
// the right and the middle button the background.
class PipetteTool : public DrawingTool {
public:
    void Press(ToolEnvironment& env, Qt::MouseButton button) override
    {
        const QPoint p = env.Points().EditorStartPoint;
        // Reads the screen canvas, not the picture, so marks drawn only on the surface can be
        // picked too. A point that yields no colour leaves both colours unchanged.
        const auto color = raster::GetPixel(env.ScreenCanvas().image(), p.x(), p.y());
        if (!color)
            return;
        if (button == Qt::LeftButton)
            env.SetForegroundColor(*color);
        else
            env.SetBackgroundColor(*color);
    }
    CursorSlot Cursor() const override { return CursorSlot::Pipette; }
};

// Fills at release, from the press point, in the foreground colour.
class FillTool : public DrawingTool {
public:
    void Stroke(ToolEnvironment& env) override
    {
        env.Busy([&env] {
            raster::Canvas& work = env.WorkCanvas();
            const QPoint start = env.Points().EditorPrevPoint;
            // The fill takes its colour from the brush, so the pen's colour is lent to it and the
            // brush's own is put back for later figures.
            const QColor savedColor = work.brush.color;
            work.brush.color = env.Pen().color();
            work.FloodFill(start.x(), start.y());
            work.brush.color = savedColor;
        });
    }
    CursorSlot Cursor() const override { return CursorSlot::Fill; }
};

// An inset was just inserted: presses draw nothing until the next repaint.
class PlacingTool : public DrawingTool {
public:
    CursorSlot Cursor() const override { return CursorSlot::Arrow; }
};

}  // namespace

EditorToolSet MakeEditorTools()
{
    EditorToolSet tools;
    auto set = [&](EditorToolKind kind, std::unique_ptr<DrawingTool> tool) {
        // The enum value is the index, so the order of the calls below does not matter. The set
        // owns the tools.
        tools[static_cast<std::size_t>(kind)] = std::move(tool);
    };
    set(EditorToolKind::Freehand, std::make_unique<FreehandTool>());
    set(EditorToolKind::Line, std::make_unique<LineTool>());
    set(EditorToolKind::Ellipse, std::make_unique<EllipseTool>());
    set(EditorToolKind::Rectangle, std::make_unique<RectangleTool>());
    set(EditorToolKind::RoundRect, std::make_unique<RoundRectTool>());
    set(EditorToolKind::Pipette, std::make_unique<PipetteTool>());
    set(EditorToolKind::Fill, std::make_unique<FillTool>());
    set(EditorToolKind::Spray, std::make_unique<SprayTool>());
    set(EditorToolKind::Eraser, std::make_unique<EraserTool>());
    set(EditorToolKind::Placing, std::make_unique<PlacingTool>());
    return tools;
}
