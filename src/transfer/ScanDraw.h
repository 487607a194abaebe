// The picture window: one 341 × 256 picture in an MDI child, shown stretched
// to the window size setting, and the reception or transmission it runs
// through the converter (at most one window transfers at a time).
//
// Drawing follows the screen-surface model: the window owns a QImage the
// size of its client area. FormPaint rebuilds it from Picture; received rows,
// progress ticks and the editing overlays are drawn straight into it and
// shown with UpdateSurface. The paint event only copies the surface to the
// screen and puts the caret on top.
#pragma once

#include "core/Globals.h"
#include "core/ModeTable.h"
#include "raster/Raster.h"
#include "transfer/Caret.h"
#include "transfer/ReceiveDecoder.h"
#include "transfer/WindowEdit.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMdiArea;
class TScanDraw;

// The client area of a picture window. Forwards mouse and key events to the
// window's open edit, accepts file drops and shows the surface.
class ScanPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit ScanPaintBox(TScanDraw& owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab is a key of the text entry, never a focus move.
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TScanDraw& owner_;
};

class TScanDraw : public QMdiSubWindow, private ReceiveEvents {
    Q_OBJECT
public:
    // Creation: a new window in MainWindow()->PictureArea(), already shown
    // (idle, or receiving at once when NextWindowReceives is set). Null when
    // no main window is installed.
    static TScanDraw* Create();
    ~TScanDraw() override;

    // --- Fields ---------------------------------------------------------------
    std::int16_t Role = RoleIdle;
    QImage Picture;                     // 341 × 256 RGB32, never resized
    std::optional<QImage> InsetSource;  // during an inset edit
    std::optional<QImage> InsetScaled;  // during an inset edit
    QString SavedCaption;
    QString Title;  // "Bild #n", perhaps with a time stamp
    bool CaretPlaced = false;
    bool TextEntryOpen = false;
    std::int16_t ProgressTicks = 0;
    std::int16_t ShortLines = 0;

    ScanPaintBox* PaintBox1 = nullptr;  // covers the client area; cursor settable
    QTimer ModeTimer1;                  // the transfer timer, 50 ms, off unless transferring

    // The edit open on this window, if any. The edit sets it when it starts;
    // an edit that ends itself calls FinishEdit (never resets it directly).
    std::unique_ptr<WindowEdit> OpenEdit;
    // Ends the open edit from inside one of its own handlers: it is destroyed
    // once the event that called it has been handled.
    void FinishEdit();
    // Ends an open edit abruptly (EndAbruptly) and destroys it; nothing when none is open.
    void EndOpenEdit();

    // --- Screen surface ----------------------------------------------------------
    QImage& Surface() { return surface_; }
    // Repaint: the whole picture stretched onto the whole surface, then shown.
    void FormPaint();
    // Shows a part of the surface after drawing straight onto it.
    void UpdateSurface(const QRect& rect);
    void UpdateSurface();

    // --- Caret (client pixels), see Caret.h.
    void CreateCaret(QSize size);
    void SetCaretPos(QPoint position);
    void ShowCaret();
    void HideCaret();
    void DestroyCaret();
    bool CaretExists() const { return caret_.Exists(); }
    bool CaretVisible() const { return caret_.Visible(); }
    QRect CaretRect() const { return caret_.Rect(); }

    // --- Window events -----------------------------------------------------------
    void FormActivate();
    // Decides a close by the window's part in a transfer or edit; true allows it.
    bool FormCloseQuery();
    // Keeps the client area at WindowClientWidth × WindowClientHeight.
    void FormResize();
    // Takes the current window size setting (the main window calls it when
    // the setting changes) and repaints.
    void ApplyClientSize();
    void FormKeyDown(QKeyEvent& event);
    void FormKeyPress(QKeyEvent& event);
    void PaintBox1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers);
    void PaintBox1MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers);
    void PaintBox1MouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers);

    // File drops on any picture window go to one handler (the editing code
    // installs it); it gets the window dropped on, the local files and the
    // drop point in that window's client pixels. It must not open dialogs
    // before the drop has returned.
    using DropHandler = std::function<void(TScanDraw& window, const QStringList& localFiles, QPoint clientPos)>;
    static void SetDropHandler(DropHandler handler);

    // --- Transfer ------------------------------------------------------------------
    void StartReceive();
    void StopReceive();
    void EndOfPicture();
    void StartTransmit();
    void EndOfTransmission();
    void QrmUndo();
    // The tick of ModeTimer1: the handler of the current layout for this Role.
    void TransferTick();
    // Reads and handles every waiting byte (while this window still receives).
    void ReceiveTick(LineLayout layout);
    void TransmitTick(LineLayout layout);
    // Picture line CurrentLine into TxLine in the layout; CurrentLine + 1.
    void FillTxLine(LineLayout layout);
    void DrawProgressTick();
    void AppendTimeStamp();

    // The command messages this window handles itself (receive, transmit,
    // window state, QRM, watchdog); the delivery function calls it.
    void HandleMessage(int message, int param);

    // The time of day for the time stamp; null restores the local clock.
    static void SetClock(std::function<QTime()> clock);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit TScanDraw(QMdiArea& area);
    friend class ScanPaintBox;

    void BecomeReceiving();
    void LeaveTransfer();
    // ReceiveEvents
    void PictureStart() override;
    void RowComplete(int row) override;
    void SyncLost() override;
    void ShadowOn() override;
    void ShadowOff() override;
    void WatchdogDue() override;
    void PictureEnd() override;
    void DisplayLine(int pictureRow);
    void DrawRowOnSurface(int pictureRow, int windowRow);
    void SendTxLine(const LayoutInfo& info);
    void EndReceptionOnClose();
    void PaintSurface(QPaintEvent& event);
    template <typename Handler> void ForwardToEdit(Handler&& handler);

    QImage surface_;
    raster::Pen tickPen_;
    std::unique_ptr<WindowEdit> finishedEdit_;
    Caret caret_{[this](const QRect& rect) { PaintBox1->update(rect); }};
    bool resizing_ = false;
};
