// TForm1: clipboard, undo, the floating inset, clearing, and leaving with
// or without handing the result back.
#include "editor/Editor.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/WaitCursor.h"
#include "editor/DrawingArea.h"
#include "editor/InsetFit.h"
#include "editor/PictureRead.h"
#include "editor/Vorschau.h"
#include "raster/FitPicture.h"
#include "transfer/CommandMessages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace {

constexpr QSize PreviewSize(162, 129);

// Gives nothing when the clipboard has no image or it cannot be read. The conversion to RGB32
// drops any alpha.
std::optional<QImage> ClipboardBitmap()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return std::nullopt;
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}

// Copies the whole source into the target with its corner at `at`; what
// falls outside the target is dropped.
void CopyAt(const QImage& source, QImage& target, QPoint at)
{
    // Clips in target coordinates, then shifts the result back into the source. A 100 x 80 source
    // at (-30, 250) in a 400 x 300 target gives place (0, 250) sized 70 x 50, read from (30, 0) in
    // the source. Both sides have equal size, so nothing is scaled.
    const QRect place = QRect(at, source.size()) & target.rect();
    if (place.isEmpty())
        return;
    raster::StretchCopy(source, place.translated(-at), target, place);
}

// A black picture of this size, the source scaled into it whole.
QImage ScaledInto(const QImage& source, QSize size)
{
    // An empty size makes a null image, which is returned as it is; a null source leaves the
    // picture black.
    QImage result(size, QImage::Format_RGB32);
    result.fill(Qt::black);
    if (!result.isNull() && !source.isNull())
        raster::StretchCopy(source, result);
    return result;
}

QImage WhitePicture()
{
    QImage picture = NewPicture();
    picture.fill(Qt::white);
    return picture;
}

}  // namespace

void TForm1::Kopieren2Click() { QGuiApplication::clipboard()->setImage(EditorBitmap); }

void TForm1::NeuausZwischenablage1Click()
{
    // Stamped into the old picture first; otherwise blattPaint below would stamp the inset onto
    // the new one.
    if (EditorInsetFloating)
        StampEditorInset();
    const auto clip = ClipboardBitmap();
    if (!clip)
        return;
    WaitCursor wait;
    EditorBitmap = WhitePicture();
    // The last argument keeps the aspect, so the clip is held to its own proportions only while
    // Format4x3 is off.
    raster::FitPicture(*clip, EditorBitmap, !Format4x3);
    // Taken after the fit, so undo returns to the pasted picture as it first appeared.
    TakeUndoPoint();
    EditorModified = true;
    blattPaint();
}

void TForm1::Einfgen1Click()
{
    SelectTool(EditorToolKind::Placing);
    SettleInsetForNew();
    const auto clip = ClipboardBitmap();
    if (!clip)
        return;
    // The clip is scaled twice, but FloatInset still gets its original size, so the final aspect
    // does not suffer from rounding in the step. A 1024 x 768 clip becomes 256 x 192 here, and
    // with an inset width of 128 ends as 128 x 96.
    const QImage step = ScaledInto(*clip, ClipboardInsetStep(clip->size()));
    FloatInset(clip->size(), step);
}

void TForm1::LadenEinfuegenClick()
{
    SelectTool(EditorToolKind::Placing);
    SettleInsetForNew();
    if (!ChoosePictureFile())
        return;
    const auto picture = ReadPictureOrTell(
        PictureFileName, MessageKind::Problem, QStringLiteral("Die Datei konnte nicht gelesen werden!"));
    if (picture)
        FloatInset(picture->size(), *picture);
}

// Makes room for another inset. The bare inset is copied over its dotted frame on the surface and
// then stamped into EditorBitmap. blattPaint would not do here, as it would switch the tool from
// Placing back to Freehand.
void TForm1::SettleInsetForNew()
{
    if (!EditorInsetFloating)
        return;
    CopyAt(*EditorInset, blatt->Surface(), EditorInsetPos);
    blatt->ShowSurface();
    StampEditorInset();
}

void TForm1::FloatInset(QSize sourceSize, const QImage& picture)
{
    // The fitted size is written back and is the starting point for the next inset. From 160 x
    // 120, a 300 x 400 source keeps the height and gives 90 x 120; a landscape source after it
    // then starts from width 90.
    const QSize size = FitEditorInset(sourceSize, QSize(EditorInsetWidth, EditorInsetHeight));
    EditorInsetWidth = static_cast<std::int16_t>(size.width());
    EditorInsetHeight = static_cast<std::int16_t>(size.height());
    EditorInset = ScaledInto(picture, size);
    ShowEditorInset(QPoint(0, 0));
    EditorInsetFloating = true;
    EditorInsetPos = QPoint(0, 0);
    EditorModified = true;
}

// Needs EditorInset to be set. The dotted frame is drawn on the surface alone and never reaches
// EditorBitmap.
void TForm1::ShowEditorInset(QPoint at)
{
    QImage& surface = blatt->Surface();
    CopyAt(*EditorInset, surface, at);
    raster::Canvas frame(surface);
    frame.pen = raster::Pen{Qt::black, 1, raster::PenStyle::Dot, raster::PenMode::NotXor};
    frame.brush = raster::Brush{};
    frame.Rectangle(at.x(), at.y(), at.x() + EditorInset->width(), at.y() + EditorInset->height());
    blatt->ShowSurface();
}

// Needs EditorInset to be set. The undo point comes first, so undo takes the inset out again.
// Nothing is repainted here; callers do that where the screen must follow.
void TForm1::StampEditorInset()
{
    TakeUndoPoint();
    CopyAt(*EditorInset, EditorBitmap, EditorInsetPos);
    EditorInset.reset();
    EditorInsetFloating = false;
}

bool TForm1::InsetPress(Qt::MouseButton button, QPoint p)
{
    // Covers the dotted frame with the bare inset, whether a drag or a stamp follows.
    CopyAt(*EditorInset, blatt->Surface(), EditorInsetPos);
    blatt->ShowSurface();
    const QPoint far = EditorInsetPos + QPoint(EditorInset->width(), EditorInset->height());
    // The far edges count as inside: an inset 100 wide at x = 0 takes presses from x = 0 to 100.
    const bool inside =
        EditorInsetPos.x() <= p.x() && p.x() <= far.x() && EditorInsetPos.y() <= p.y() && p.y() <= far.y();
    if (button == Qt::LeftButton && inside) {
        QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
        dragPointer_ = true;
        EditorDragPoint = p;
        return true;
    }
    StampEditorInset();
    return false;
}

void TForm1::InsetDrag(QPoint q)
{
    QImage& surface = blatt->Surface();
    // Puts the picture back where the inset was, before it moves. The same rectangle serves both
    // images, so it is clipped to both.
    const QRect under = QRect(EditorInsetPos, EditorInset->size()) & EditorBitmap.rect() & surface.rect();
    if (!under.isEmpty())
        raster::StretchCopy(EditorBitmap, under, surface, under);
    // Moves by the step since the last event, which keeps the grabbed spot under the pointer. An
    // inset at (10, 10) dragged from (50, 40) to (57, 38) goes to (17, 8).
    EditorInsetPos += q - EditorDragPoint;
    EditorDragPoint = q;
    CopyAt(*EditorInset, surface, EditorInsetPos);
    blatt->ShowSurface();
}

void TForm1::InsetRelease()
{
    ShowEditorInset(EditorInsetPos);
    EndInsetDragPointer();
}

void TForm1::EndInsetDragPointer()
{
    // Qt stacks override cursors, so restoring without a matching set would remove one that
    // belongs to someone else. The flag allows one restore per drag.
    if (dragPointer_)
        QGuiApplication::restoreOverrideCursor();
    dragPointer_ = false;
}

void TForm1::undo1Click()
{
    // A floating inset is discarded, not stamped. The flag must be cleared before blattPaint,
    // which would otherwise stamp it into the restored picture.
    EditorInsetFloating = false;
    EditorInset.reset();
    if (WorkCopy)
        raster::StretchCopy(*WorkCopy, EditorBitmap);
    blattPaint();
}

void TForm1::loesch1Click()
{
    if (!Dialogs().AskYesNo(QStringLiteral("Möchten Sie die Grafik löschen?")))
        return;
    // Must happen before the picture is replaced, or blattPaint would stamp the inset onto the
    // white one.
    if (EditorInsetFloating)
        StampEditorInset();
    EditorBitmap = WhitePicture();
    blattPaint();
    // An emptied picture counts as unchanged, so the next load does not offer to save it.
    EditorModified = false;
}

void TForm1::BitBtn1Click()
{
    if (EditorInsetFloating)
        StampEditorInset();
    SelectTool(EditorToolKind::Freehand);
    // WorkCopy holds the finished picture, inset included, before the message goes out and the
    // dialog closes.
    WorkCopy = EditorBitmap.copy();
    SendPictureMessage(EditedPictureWindow, Msg::EditorResult);
    done(QDialog::Accepted);
}

void TForm1::BitBtn2Click()
{
    if (EditorInsetFloating)
        StampEditorInset();
    SelectTool(EditorToolKind::Freehand);
    // Unlike BitBtn1Click, this leaves no WorkCopy behind and sends no message.
    WorkCopy.reset();
    done(QDialog::Rejected);
}

void TForm1::RefreshClipboardPreview()
{
    const auto clip = ClipboardBitmap();
    // Fills the whole preview size; the proportions of the clip are not kept.
    if (clip)
        Image1->setPixmap(
            QPixmap::fromImage(clip->scaled(PreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    else
        Image1->clear();
    SpeedButton1->setEnabled(clip.has_value());
    SpeedButton6->setEnabled(clip.has_value());
}
