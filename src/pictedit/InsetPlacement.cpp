/*
 * Runs the inset edit from fetching the source picture to the closing right click. The start
 * functions obtain the source and the work copy, then Begin settles the size, stores the source in
 * the window and hands a new edit object to BeginEdit. Moving shifts edit_, while resizing works
 * on the shared InsetWidth and InsetHeight. Both drags show only a frame; at the release DrawInset
 * restores the picture from WorkCopy and paints the inset over it, so earlier positions leave no
 * trace.
 */
#include "pictedit/InsetPlacement.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/WaitCursor.h"
#include "editor/PictureRead.h"
#include "editor/Vorschau.h"
#include "pictedit/EditGeometry.h"
#include "pictedit/EditSession.h"
#include "pictedit/PictureFiles.h"
#include "raster/Raster.h"
#include "transfer/ScanDraw.h"

#include <QPainter>

namespace {

const QString InsetHint = QStringLiteral("Bildeinfügen beenden = rechte Maustaste");
const QString EditRunning = QStringLiteral("Sie müssen erst die Bildbearbeitung beenden.");

// The source at the inset size, nearest neighbour; an inset of no pixels
// stays empty.
QImage ScaledInset(const QImage& source, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage scaled(width, height, QImage::Format_RGB32);
    raster::StretchCopy(source, scaled);
    return scaled;
}

}  // namespace

void InsetPlacement::StartFromFile(TScanDraw& window, const QString& failure)
{
    EditWindow = &window;
    TakeWorkCopy(window);
    std::optional<QImage> source = ReadPictureOrTell(PictureFileName, MessageKind::Problem, failure);
    // Both steps above are undone here. A lock left in EditWindow would make StartFromDroppedFile
    // refuse every later file.
    if (!source) {
        SetPointer(window, Qt::ArrowCursor);
        EditWindow = nullptr;
        WorkCopy.reset();
        return;
    }
    Begin(window, std::move(*source));
}

void InsetPlacement::StartFromClipboard(TScanDraw& window)
{
    std::optional<QImage> source = ClipboardPicture();
    // This path has not taken a work copy yet, so the lock is all there is to give back.
    if (!source) {
        EditWindow = nullptr;
        return;
    }
    EditWindow = &window;
    WaitCursor wait;
    TakeWorkCopy(window);
    Begin(window, std::move(*source));
}

void InsetPlacement::StartFromChosenFile(TScanDraw& window)
{
    if (!ChoosePictureFile() || PictureFileName.isEmpty()) {
        EditWindow = nullptr;
        return;
    }
    StartFromFile(window, QStringLiteral("Die Datei konnte nicht gelesen werden!"));
}

void InsetPlacement::StartFromDroppedFile(TScanDraw& window)
{
    // Tested before StartFromFile, which would replace the lock and the work copy of the edit
    // still running.
    if (EditWindow) {
        Dialogs().ShowMessage(MessageKind::Information, EditRunning);
        window.FormPaint();
        return;
    }
    StartFromFile(window, QStringLiteral("Das Bild konnte nicht gelesen werden!"));
}

InsetPlacement::InsetPlacement(TScanDraw& window) : window_(window) {}

void InsetPlacement::Begin(TScanDraw& window, QImage source)
{
    // The sizing must precede both the move, which empties the source image, and RescaleInset,
    // which reads the new InsetWidth and InsetHeight.
    const InsetSizing sizing = InsetSizeForSource(source.size(), InsetWidth, InsetHeight);
    InsetWidth = sizing.width;
    InsetHeight = sizing.height;
    InsetAspect = sizing.aspect;
    InsetAspectInverse = sizing.aspectInverse;
    window.InsetSource = std::move(source);

    auto edit = std::make_unique<InsetPlacement>(window);
    // RescaleInset ends in a repaint that clears frameShown_; the frame drawn after it sets the
    // flag again, so a first press on an edge does not draw the frame a second time and thereby
    // remove it.
    edit->RescaleInset();
    SetPointer(window, Qt::ArrowCursor);
    edit->DrawInsetFrame();
    BeginEdit(window, std::move(edit), EditModeInset, InsetHint);
}

QRect InsetPlacement::Frame() const
{
    // The size comes from the scaled picture, not from InsetWidth and InsetHeight, so during a
    // resize drag it stays at that of the last scaling. Without a scaled picture the frame has no
    // extent.
    const QSize scaled = window_.InsetScaled ? window_.InsetScaled->size() : QSize(0, 0);
    return QRect(edit_, QSize(ToWindow(scaled.width(), ZoomX), ToWindow(scaled.height(), ZoomY)));
}

void InsetPlacement::RescaleInset()
{
    // Scaling starts from the untouched source each time, so shrinking the inset and enlarging it
    // again does not add up losses.
    window_.InsetScaled = ScaledInset(*window_.InsetSource, InsetWidth, InsetHeight);
    DrawInset(edit_);
}

void InsetPlacement::DrawInset(QPoint at)
{
    const QPoint picturePoint(ToPicture(at.x(), ZoomX), ToPicture(at.y(), ZoomY));
    RestoreFromWorkCopy(window_);
    if (window_.InsetScaled && !window_.InsetScaled->isNull()) {
        QPainter painter(&window_.Picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(picturePoint, *window_.InsetScaled);
    }
    // The repaint takes the frame off the surface, so the flag has to follow.
    window_.FormPaint();
    frameShown_ = false;
}

void InsetPlacement::DrawInsetFrame()
{
    const QRect frame = Frame();
    DrawEditFrame(window_, frame.topLeft(), frame.size());
    // Drawing the same frame twice removes it, which is why the flag toggles instead of being set.
    frameShown_ = !frameShown_;
}

void InsetPlacement::DrawResizeFrame()
{
    // Leaves frameShown_ alone: ResizeTo calls this in pairs, one call to remove the old frame and
    // one to show the new.
    DrawEditFrame(window_, edit_, QSize(ToWindow(InsetWidth, ZoomX), ToWindow(InsetHeight, ZoomY)));
}

void InsetPlacement::Hover(QPoint pointer)
{
    SetPointer(window_, Qt::DragMoveCursor);
    // Moving is the default, and only a hit on an edge turns it off. The last hover before a press
    // therefore decides whether the drag moves or resizes, and InsetDragState keeps the edge for
    // ResizeTo.
    moves_ = true;
    const QRect frame = Frame();
    auto resizesBy = [&](std::int16_t edge, Qt::CursorShape shape) {
        SetPointer(window_, shape);
        InsetDragState = edge;
        moves_ = false;
    };
    switch (HitTestInset(frame.topLeft(), frame.size(), pointer)) {
    case InsetHit::Outside:
        break;
    case InsetHit::Inside:
        SetPointer(window_, Qt::SizeAllCursor);
        break;
    case InsetHit::Left:
        resizesBy(InsetEdgeLeft, Qt::SizeHorCursor);
        break;
    case InsetHit::Right:
        resizesBy(InsetEdgeRight, Qt::SizeHorCursor);
        break;
    case InsetHit::Top:
        resizesBy(InsetEdgeTop, Qt::SizeVerCursor);
        break;
    case InsetHit::Bottom:
        resizesBy(InsetEdgeBottom, Qt::SizeVerCursor);
        break;
    }
}

void InsetPlacement::MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers)
{
    if (button == Qt::RightButton) {
        EndInsetEdit();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (!moves_) {
        // The frame must be on the surface when the drag begins, because the first DrawResizeFrame
        // in ResizeTo removes it. That works since both frames have the same size until InsetWidth
        // or InsetHeight changes.
        mouseDragging_ = true;
        // Right after the start the frame is already shown.
        if (!frameShown_)
            DrawInsetFrame();
        return;
    }
    const QRect frame = Frame();
    if (!StartsInsetMove(frame.topLeft(), frame.size(), QPoint(x, y)))
        return;
    drag_ = QPoint(x, y);
    // Takes the inset out of the picture for the length of the drag, so that the frame moves over
    // the plain picture; MouseUp paints the inset back in.
    RestoreFromWorkCopy(window_);
    window_.FormPaint();
    frameShown_ = false;
    DrawInsetFrame();
    mouseDragging_ = true;
}

void InsetPlacement::MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers)
{
    if (!mouseDragging_) {
        if (buttons == Qt::NoButton)
            Hover(QPoint(x, y));
        return;
    }
    if (!moves_) {
        ResizeTo(QPoint(x, y));
        return;
    }
    // The old frame has to be removed before edit_ changes, or it would be redrawn elsewhere and
    // the old one would stay. Each step adds only the distance since the last one: from (50, 40)
    // to (53, 38) the corner shifts by (3, -2), and drag_ then holds (53, 38).
    DrawInsetFrame();
    edit_ += QPoint(x, y) - drag_;
    drag_ = QPoint(x, y);
    DrawInsetFrame();
}

void InsetPlacement::ResizeTo(QPoint pointer)
{
    // A pointer outside the client area is ignored, which leaves the last valid size and its frame
    // in place.
    if (!InsideClient(pointer, window_.Surface().size()))
        return;
    DrawResizeFrame();
    ::InsetFrame frame{edit_.x(), edit_.y(), InsetWidth, InsetHeight};
    ResizeInsetEdge(
        frame, InsetDragState, pointer, InsetScaling{ZoomX, ZoomY, FreeInsetScaling, InsetAspect, InsetAspectInverse});
    edit_ = QPoint(frame.x, frame.y);
    InsetWidth = frame.width;
    InsetHeight = frame.height;
    DrawResizeFrame();
}

void InsetPlacement::MouseUp(Qt::MouseButton, int, int, Qt::KeyboardModifiers)
{
    // The scaled picture is rebuilt only now, once per resize, with the size the drag ended on.
    if (!moves_) {
        moves_ = true;
        RescaleInset();
    }
    mouseDragging_ = false;
    DrawInset(edit_);
    SetPointer(window_, Qt::SizeAllCursor);
    moves_ = true;
}

void InsetPlacement::EndInsetEdit()
{
    // The edit object was handed to BeginEdit as a unique_ptr, so its members are changed before
    // the edit is ended and not touched afterwards.
    mouseDragging_ = false;
    EndEdit(window_);
}

void InsetPlacement::EndAbruptly()
{
    mouseDragging_ = false;
    EndEditAbruptly(window_);
}
