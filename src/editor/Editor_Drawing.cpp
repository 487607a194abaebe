// TForm1: the drawing area, the stroke state machine, tools and colours.
#include "editor/Editor.h"

#include "core/ColorSwatch.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/WaitCursor.h"
#include "editor/ColorGrid.h"
#include "editor/DrawingArea.h"
#include "editor/InsetSizeDialog.h"
#include "editor/PenWidthDialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>

namespace {

// Only colour and width are carried over; style and mode keep the defaults of raster::Pen.
raster::Pen PenOf(const QPen& pen)
{
    raster::Pen result;
    result.color = pen.color();
    result.width = pen.width();
    return result;
}

raster::Brush BrushOf(const QBrush& brush) { return raster::Brush{brush.style() == Qt::NoBrush, brush.color()}; }

}  // namespace

// A repaint ends any placing. The tool goes back to Freehand, a floating inset is stamped into
// EditorBitmap, and the picture then overwrites the surface, rubber band and dotted frame
// included. Code that must keep the inset floating calls ShowSurface instead.
void TForm1::blattPaint()
{
    if (EditorTool == EditorToolKind::Placing) {
        SelectTool(EditorToolKind::Freehand);
        EditorDrawing = false;
    }
    // Stamped before the copy below, so that the inset is already part of the picture put on the
    // surface.
    if (EditorInsetFloating)
        StampEditorInset();
    if (!EditorBitmap.isNull())
        raster::StretchCopy(EditorBitmap, blatt->Surface());
    blatt->ShowSurface();
}

void TForm1::ShowScreen() { blatt->ShowSurface(); }

void TForm1::blattMouseDown(Qt::MouseButton button, QPoint p)
{
    if (EditorBitmap.isNull())
        return;
    Stroke.EditorRightButton = button == Qt::RightButton;
    EditorDrawing = true;
    EditorModified = true;
    // True means a drag of the inset has begun and no stroke follows. Otherwise the press has
    // stamped the inset and goes on as an ordinary stroke.
    if (EditorInsetFloating && InsetPress(button, p))
        return;
    // Taken after a possible stamp, so undoing this stroke leaves the stamped inset in the
    // picture.
    TakeUndoPoint();

    DrawingTool& tool = ToolOf(tools_, EditorTool);
    workCanvas_.pen = PenOf(EditorPen);
    workCanvas_.brush = tool.HollowOnLeft() && !Stroke.EditorRightButton ? raster::Brush{} : BrushOf(EditorBrush);
    raster::Canvas& screen = *screenCanvas_;
    if (tool.DrawsOnScreen()) {
        screen.pen = workCanvas_.pen;
        screen.brush = workCanvas_.brush;
    } else {
        screen.pen = raster::Pen{};
        screen.brush = raster::Brush{};
    }
    Stroke.EditorStartPoint = Stroke.EditorPrevPoint = Stroke.EditorCurPoint = Stroke.EditorBandPoint = p;
    // Set after both branches, because each assigns a whole pen and would reset the mode. With
    // NotXor, drawing the same band a second time brings back the pixels beneath it.
    screen.pen.mode = raster::PenMode::NotXor;
    tool.Press(*this, button);
}

void TForm1::blattMouseMove(QPoint q)
{
    // While the inset is dragged neither the coordinate display nor the tool gets the move.
    if (EditorInsetFloating && EditorDrawing) {
        InsetDrag(q);
        return;
    }
    anzeige->setText(QStringLiteral("%1 : %2").arg(q.x()).arg(q.y()));
    if (EditorDrawing)
        ToolOf(tools_, EditorTool).Move(*this, q);
}

void TForm1::blattMouseUp(Qt::MouseButton, QPoint r)
{
    if (!EditorDrawing)
        return;
    EditorDrawing = false;
    if (EditorInsetFloating) {
        InsetRelease();
        return;
    }
    Stroke.EditorCurPoint = r;
    // The stroke goes into EditorBitmap; blattPaint then copies that over the surface, which also
    // removes the last rubber band.
    ToolOf(tools_, EditorTool).Stroke(*this);
    blattPaint();
    Stroke.EditorRightButton = false;
}

void TForm1::tool_schereClick(QToolButton* sender)
{
    // The button ids serve directly as EditorToolKind values; id() gives -1 for a button outside
    // the group.
    const int id = toolGroup_->id(sender);
    if (id >= 0)
        SelectTool(static_cast<EditorToolKind>(id));
}

void TForm1::SelectTool(EditorToolKind kind)
{
    EditorTool = kind;
    const CursorSlot slot = ToolOf(tools_, kind).Cursor();
    blatt->setCursor(
        slot == CursorSlot::Arrow ? QCursor(Qt::ArrowCursor) : CustomCursors[static_cast<std::size_t>(slot)]);
    // A kind without a button in the group still becomes the tool, but no button is checked for
    // it.
    if (QAbstractButton* button = toolGroup_->button(static_cast<int>(kind)))
        button->setChecked(true);
}

// copy() makes a deep copy, so later drawing cannot reach it. There is one undo level: each call
// replaces the copy before.
void TForm1::TakeUndoPoint() { WorkCopy = EditorBitmap.copy(); }

void TForm1::ColorGrid1Change()
{
    SetForegroundColor(ColorGrid1->ForegroundColor());
    SetBackgroundColor(ColorGrid1->BackgroundColor());
}

const QPen& TForm1::Pen() const { return EditorPen; }

const QBrush& TForm1::Brush() const { return EditorBrush; }

void TForm1::Busy(const std::function<void()>& step)
{
    WaitCursor wait;
    step();
}

void TForm1::SetForegroundColor(const QColor& color)
{
    vordergrund->SetColor(color);
    EditorPen.setColor(color);
}

// Choosing a background also makes the brush solid; with Qt::NoBrush left in place, BrushOf would
// go on reporting it as hollow.
void TForm1::SetBackgroundColor(const QColor& color)
{
    Hintergrund->SetColor(color);
    EditorBrush.setColor(color);
    EditorBrush.setStyle(Qt::SolidPattern);
}

void TForm1::vordergrundMouseUp()
{
    // Nothing comes back on cancel, and the colour stays. colorDialogColor_ is shared with
    // hintergrundMouseUp, so both choosers are given the colour last picked in either.
    if (const auto color = Dialogs().ChooseColor(colorDialogColor_)) {
        colorDialogColor_ = *color;
        SetForegroundColor(*color);
    }
}

void TForm1::hintergrundMouseUp()
{
    if (const auto color = Dialogs().ChooseColor(colorDialogColor_)) {
        colorDialogColor_ = *color;
        SetBackgroundColor(*color);
    }
}

void TForm1::SpeedButton5Click()
{
    if (EditorInsetFloating) {
        StampEditorInset();
        blattPaint();  // the dotted frame goes; nothing else repaints behind the dialog
    }
    TakeUndoPoint();
    CreateForm5(this);
    Form5->exec();
}

void TForm1::SpeedBildBild1Click()
{
    CreateBildBildSize(this);
    BildBildSize->exec();
}
