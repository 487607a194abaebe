/*
 * Types text into a picture and then lets the finished block be dragged. In the entry step
 * CaretPlaced separates choosing the caret's position from typing; placing_ marks the second step,
 * and the mouse and key handlers branch on the two flags. A typed character passes from KeyPress
 * through Typed to TextLines, after which RedrawTextBlock draws all lines afresh over the picture
 * restored from WorkCopy. Positions are held in client pixels, but line height and block width in
 * picture pixels, so they are converted with ZoomX and ZoomY.
 */
#include "pictedit/TextEntry.h"

#include "core/Cursors.h"
#include "core/Globals.h"
#include "pictedit/EditGeometry.h"
#include "pictedit/EditSession.h"
#include "raster/Raster.h"
#include "transfer/ScanDraw.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

const QString EntryHint = QStringLiteral("Texteingabe beenden = rechte Maustaste");
const QString PlacingHintAfterMouse = QStringLiteral("Textbearbeiten beenden = rechte Maustaste");
const QString PlacingHintAfterKey = QStringLiteral("Textbearbeitung beenden = rechte Maustaste");

constexpr int CaretWidth = 2;

const QCursor& TextCursor() { return CustomCursors[static_cast<std::size_t>(CursorSlot::Text)]; }

int TextWidth(const QString& text, const QFont& font) { return raster::TextExtent(text, font).width(); }

}  // namespace

void TextEntry::Start(TScanDraw& window)
{
    TakeWorkCopy(window);
    // The flag lives in the window and outlasts a single edit, so it is reset for each new entry.
    window.CaretPlaced = false;
    SetPointer(window, TextCursor());
    BeginEdit(window, std::make_unique<TextEntry>(window), EditModeTyping, EntryHint);
}

TextEntry::TextEntry(TScanDraw& window) : window_(window) { TakeFont(); }

void TextEntry::TakeFont()
{
    // The edit works on its own copies of font and colour; a change of TextFont reaches a running
    // entry only through ApplyTextFont.
    font_ = TextFont;
    color_ = TextFontColor;
    lineHeight_ = static_cast<std::int16_t>(raster::TextExtent(QStringLiteral("ÄjÜÖ"), font_).height());
    ShadowOffset = ShadowOffsetFor(raster::TextExtent(QStringLiteral("Ä"), font_).height());
}

void TextEntry::ApplyTextFont()
{
    TakeFont();
    // The placing step has no caret to adjust. The new font shows when the next mouse release
    // redraws the block.
    if (placing_)
        return;
    CreateTextCaret();
    PlaceCaret();
    RedrawTextBlock();
    window_.ShowCaret();
}

void TextEntry::CreateTextCaret() { window_.CreateCaret(QSize(CaretWidth, ToWindow(lineHeight_, ZoomY))); }

QRect TextEntry::BlockFrame() const
{
    // LineIndex counts from zero, hence the added one: at index 2 with a line height of 20 the
    // block is 60 picture pixels high.
    return QRect(edit_, QSize(ToWindow(blockWidth_, ZoomX), ToWindow((lines_.LineIndex + 1) * lineHeight_, ZoomY)));
}

void TextEntry::PlaceCaret()
{
    const int x = edit_.x() + ToWindow(TextWidth(lines_.CurrentLine(), font_), ZoomX);
    // The caret is ToWindow(lineHeight_) high. Subtracting exactly that from the converted bottom
    // of the current line puts the caret's foot on the lower edge of BlockFrame, however the
    // conversion rounds.
    const int y = edit_.y() + ToWindow(lineHeight_ * (lines_.LineIndex + 1), ZoomY) - ToWindow(lineHeight_, ZoomY);
    window_.SetCaretPos(QPoint(x, y));
}

void TextEntry::RedrawTextBlock()
{
    const int px = ToPicture(edit_.x(), ZoomX);
    const int py = ToPicture(edit_.y(), ZoomY);
    RestoreFromWorkCopy(window_);
    // Only the current line is measured, as earlier lines left their widths in blockWidth_ while
    // they were current. The maximum never shrinks: after a line of 120 pixels, one of 80 keeps
    // the block at 120.
    const int currentWidth = TextWidth(lines_.CurrentLine(), font_);
    auto writeLines = [&](int offset, const QColor& color) {
        for (int i = 0; i <= lines_.LineIndex; ++i) {
            raster::TextOut(window_.Picture, px - offset, py + i * lineHeight_ - offset, lines_.Line(i), font_, color);
            blockWidth_ = static_cast<std::int16_t>(std::max<int>(blockWidth_, currentWidth));
        }
    };
    // The shadow goes first so that the text covers it. With px at 100 and an offset of 2 it
    // starts at 98, and likewise 2 pixels higher than the text.
    if (ShadowTextOn)
        writeLines(ShadowOffset, ShadowColorOf(TextShadowColor));
    writeLines(0, color_);
    window_.FormPaint();
}

void TextEntry::DrawBlockFrame()
{
    const QRect frame = BlockFrame();
    DrawEditFrame(window_, frame.topLeft(), frame.size());
}

void TextEntry::MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers)
{
    if (placing_) {
        if (button == Qt::RightButton) {
            EndTextEdit();
            return;
        }
        if (button != Qt::LeftButton)
            return;
        // This extra drawing does not last: inside the block the repaint below clears it before
        // the frame is drawn anew, and outside it the release redraws text and frame.
        DrawBlockFrame();
        const QRect frame = BlockFrame();
        if (!InsideBlock(frame.topLeft(), frame.size(), QPoint(x, y)))
            return;
        SetPointer(window_, Qt::SizeAllCursor);
        drag_ = QPoint(x, y);
        // Removes the text from the picture while only the frame is dragged; MouseUp writes it
        // back at the new position.
        RestoreFromWorkCopy(window_);
        window_.FormPaint();
        DrawBlockFrame();
        mouseDragging_ = true;
        return;
    }
    // Once the caret stands, presses do nothing. The right click that ends typing is taken at its
    // release, in MouseUp.
    if (window_.CaretPlaced)
        return;
    CreateTextCaret();
    window_.ShowCaret();
    edit_ = QPoint(x, y);
    window_.SetCaretPos(edit_);
    mouseDragging_ = true;
}

void TextEntry::MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers)
{
    if (placing_) {
        if (mouseDragging_) {
            // Drawing the frame at its old position removes it, so this must come before edit_
            // moves.
            DrawBlockFrame();
            edit_ += QPoint(x, y) - drag_;
            drag_ = QPoint(x, y);
            DrawBlockFrame();
        } else if (buttons == Qt::NoButton) {
            const QRect frame = BlockFrame();
            SetPointer(window_,
                InsideBlock(frame.topLeft(), frame.size(), QPoint(x, y)) ? QCursor(Qt::SizeAllCursor) : TextCursor());
        }
        return;
    }
    if (!window_.CaretPlaced && mouseDragging_) {
        // The caret follows the pointer one move behind.
        window_.SetCaretPos(edit_);
        edit_ = QPoint(x, y);
    }
}

void TextEntry::MouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers)
{
    if (placing_) {
        mouseDragging_ = false;
        RedrawTextBlock();
        DrawBlockFrame();
        SetPointer(window_, Qt::SizeAllCursor);
        return;
    }
    // The release that settles the caret also opens typing, since KeyPress drops characters until
    // CaretPlaced is set. A release without a press seen by this edit is ignored.
    if (!window_.CaretPlaced) {
        if (!mouseDragging_)
            return;
        window_.SetCaretPos(QPoint(x, y));
        SetPointer(window_, Qt::ArrowCursor);
        mouseDragging_ = false;
        window_.CaretPlaced = true;
        return;
    }
    if (button == Qt::RightButton)
        EndEntryStep(PlacingHintAfterMouse);
}

void TextEntry::KeyDown(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape)
        return;
    if (placing_)
        EndTextEdit();
    else if (window_.CaretPlaced)
        EndEntryStep(PlacingHintAfterKey);
}

void TextEntry::KeyPress(QKeyEvent& event)
{
    if (placing_ || !window_.CaretPlaced)
        return;
    for (QChar character : event.text())
        Typed(character);
}

void TextEntry::Typed(QChar character)
{
    const char16_t code = character.unicode();
    // Every path that goes on hides the caret exactly once, matching the single ShowCaret at the
    // end. Input without effect, such as Backspace in an empty first line, returns before hiding
    // it.
    if (code == u'\b') {
        if (lines_.Backspace() == TextLines::Effect::Nothing)
            return;
        window_.HideCaret();
    } else if (code == u'\r') {
        if (lines_.Enter() == TextLines::Effect::Nothing)
            return;
        window_.HideCaret();
    } else if (IsAnsiCharacter(character)) {
        window_.HideCaret();
        lines_.Type(character);
    } else {
        return;
    }
    PlaceCaret();
    RedrawTextBlock();
    window_.ShowCaret();
}

void TextEntry::EndEntryStep(const QString& hint)
{
    window_.CaretPlaced = false;
    window_.DestroyCaret();
    EditMode = EditModeNone;
    placing_ = true;
    // The text is already in the picture from the last redraw, so a repaint is enough to give the
    // frame a fresh surface.
    window_.FormPaint();
    DrawBlockFrame();
    SetPointer(window_, TextCursor());
    window_.setWindowTitle(hint);
}

void TextEntry::EndTextEdit()
{
    // Changed before the call because BeginEdit was given this object as a unique_ptr; no member
    // is used once the edit has ended.
    mouseDragging_ = false;
    EndEdit(window_);
}

void TextEntry::EndAbruptly()
{
    mouseDragging_ = false;
    EndEditAbruptly(window_);
}
