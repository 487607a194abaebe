// The picture window itself: creation, activation, closing, its fixed client
// size, the screen surface, the caret and the hand-over of input to an edit.
#include "transfer/ScanDraw.h"

#include "core/ConverterLink.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/Watchdog.h"
#include "transfer/CommandMessages.h"
#include "transfer/MainWindowLink.h"
#include "transfer/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>

namespace {

// One handler serves all picture windows; while it is empty, drags are not accepted and drops are
// ignored.
TScanDraw::DropHandler& InstalledDropHandler()
{
    static TScanDraw::DropHandler handler;
    return handler;
}

}  // namespace

// --- Client area ----------------------------------------------------------------

ScanPaintBox::ScanPaintBox(TScanDraw& owner) : owner_(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Dead keys and other composed characters arrive as input-method text.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFont(raster::PixelFont(QStringLiteral("DejaVu Sans Mono"), 19, true));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::red);
    setPalette(colours);
}

void ScanPaintBox::paintEvent(QPaintEvent* event) { owner_.PaintSurface(*event); }

void ScanPaintBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    owner_.PaintBox1MouseDown(event->button(), at.x(), at.y(), event->modifiers());
}

void ScanPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    owner_.PaintBox1MouseMove(event->buttons(), at.x(), at.y(), event->modifiers());
}

void ScanPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    owner_.PaintBox1MouseUp(event->button(), at.x(), at.y(), event->modifiers());
}

void ScanPaintBox::keyPressEvent(QKeyEvent* event)
{
    owner_.FormKeyDown(*event);
    // Keys without text, such as the arrows, reach the edit only as KeyDown. If KeyDown finished
    // the edit, OpenEdit is empty by now and the text of the same key goes nowhere.
    if (!event->text().isEmpty())
        owner_.FormKeyPress(*event);
}

// A composed character is typed like the key that would type it.
void ScanPaintBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, event->commitString());
        owner_.FormKeyPress(typed);
    }
    event->accept();
}

// False tells Qt that no focus move took place, so Tab goes on to keyPressEvent.
bool ScanPaintBox::focusNextPrevChild(bool) { return false; }

void ScanPaintBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && InstalledDropHandler())
        event->acceptProposedAction();
}

void ScanPaintBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls() && InstalledDropHandler())
        event->acceptProposedAction();
}

void ScanPaintBox::dropEvent(QDropEvent* event)
{
    if (!InstalledDropHandler())
        return;
    QStringList files;
    // Web links pass the drag test, which accepts any URL, and are left out here; the list may end
    // up empty.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    InstalledDropHandler()(owner_, files, event->position().toPoint());
}

// --- Creation -----------------------------------------------------------------

TScanDraw* TScanDraw::Create()
{
    MainWindowLink* main = MainWindow();
    QMdiArea* area = main ? main->PictureArea() : nullptr;
    if (!area)
        return nullptr;
    auto* window = new TScanDraw(*area);
    window->show();
    return window;
}

TScanDraw::TScanDraw(QMdiArea& area)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The title bar in the application's font, not the frame's bold one, so
    // that the longest hints fit at Normal size; the window font is the
    // client area's.
    QFont titleFont = QApplication::font();
    titleFont.setResolveMask(QFont::AllPropertiesResolved);  // not inherited from the frame
    setFont(titleFont);
    PaintBox1 = new ScanPaintBox(*this);
    setWidget(PaintBox1);
    area.addSubWindow(this);
    connect(&area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        if (active == this)
            FormActivate();
    });

    ModeTimer1.setInterval(50);
    connect(&ModeTimer1, &QTimer::timeout, this, &TScanDraw::TransferTick);

    ++PictureWindowCount;
    // ApplyClientSize ends in FormPaint, which stretches Picture onto the surface, so the picture
    // must exist first.
    Picture = NewPicture();
    ApplyClientSize();
    move(OverlapWindows ? CascadedPosition(area, *this) : QPoint(0, 0));
    CaretPlaced = false;
    TextEntryOpen = false;
    // The number is the count of open windows, not a running one: with three open, closing the
    // first and opening another gives a second "Bild #3".
    Title = QStringLiteral("Bild #%1").arg(PictureWindowCount);
    HookOwner = this;  // FormCreate
    if (NextWindowReceives) {
        BecomeReceiving();
    } else {
        Role = RoleIdle;
        setWindowTitle(Title);
        if (MainWindowLink* main = MainWindow())
            main->RefreshCommands(RoleIdle);
    }
    if (PictureWindowCount == 2)
        if (MainWindowLink* main = MainWindow())
            main->EnableWindowCommands();
}

TScanDraw::~TScanDraw() = default;

// Makes this window the target of the shared pointers and lets the commands follow its role. Drops
// are switched on here and not in the constructor; FormCloseQuery switches them off again.
void TScanDraw::FormActivate()
{
    HookOwner = this;
    ActivePictureWindow = this;
    PaintBox1->setAcceptDrops(true);
    if (MainWindowLink* main = MainWindow())
        main->RefreshCommands(Role);
}

// --- Closing ------------------------------------------------------------------

bool TScanDraw::FormCloseQuery()
{
    // Refused before anything has changed, so the transmission, the window count and an open edit
    // stay as they are.
    if (TransmitWindow == this) {
        Dialogs().ShowMessage(MessageKind::Information, QStringLiteral("Sie müssen erst die Sendung beenden."));
        FormPaint();
        return false;
    }
    // An open edit always ends with its window, also the receiving one, so
    // that the edit lock, the text commands and the work copy come back.
    if (EditWindow == this || OpenEdit)
        EndOpenEdit();
    // Read before the count goes down below, so a count of 1 means that this window is the last.
    const bool lastWindow = PictureWindowCount <= 1;
    MainWindowLink* main = MainWindow();
    if (ReceiveWindow == this) {
        EndReceptionOnClose();
        if (main && !lastWindow)
            main->RefreshCommands(RoleIdle);
    }
    if (main && lastWindow)
        main->ResetCommands();
    // Reached just when the close is allowed. A second call for the same window would count it off
    // twice, so the query is no mere question.
    --PictureWindowCount;
    PaintBox1->setAcceptDrops(false);
    return true;
}

// The reception ends with its window, whether other windows remain or not.
void TScanDraw::EndReceptionOnClose()
{
    FlushReceiveQueue();
    SendCommand(Cmd::RxStop);
    ModeTimer1.stop();
    if (MainWindowLink* main = MainWindow()) {
        main->EndWatchdog().StopWatchdog();
        main->SetQrmCommandsEnabled(false);
    }
    // Clears ReceiveWindow and TransferWindow, which would otherwise still point at this window
    // after WA_DeleteOnClose has destroyed it.
    LeaveTransfer();
    ShadowActive = false;
}

void TScanDraw::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

// --- Size and surface -----------------------------------------------------------

void TScanDraw::FormResize()
{
    // Resizing inside ApplyClientSize sends resize events back here; the flag stops them from
    // starting it again. The null test covers an event that comes before the constructor has made
    // PaintBox1.
    if (resizing_ || !PaintBox1)
        return;
    const bool clientChanged = PaintBox1->size() != QSize(WindowClientWidth, WindowClientHeight);
    const bool frameChanged = !isMinimized() && !isMaximized() && size() != sizeHint();
    if (clientChanged || frameChanged)
        ApplyClientSize();
}

void TScanDraw::ApplyClientSize()
{
    resizing_ = true;
    PaintBox1->setFixedSize(WindowClientWidth, WindowClientHeight);
    // The frame is exactly the client area and the title bar, whatever
    // dragging or cascading asked for.
    if (!isMinimized() && !isMaximized())
        resize(sizeHint());
    resizing_ = false;
    FormPaint();
}

void TScanDraw::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    FormResize();
}

void TScanDraw::FormPaint()
{
    const QSize client(WindowClientWidth, WindowClientHeight);
    // The image is kept while size and format still fit. StretchCopy then covers it from Picture,
    // so overlays drawn straight onto the surface are lost and must be drawn again.
    if (surface_.size() != client || surface_.format() != QImage::Format_RGB32)
        surface_ = QImage(client, QImage::Format_RGB32);
    raster::StretchCopy(Picture, surface_);
    UpdateSurface();
}

void TScanDraw::UpdateSurface(const QRect& rect) { PaintBox1->update(rect); }

void TScanDraw::UpdateSurface() { PaintBox1->update(); }

void TScanDraw::PaintSurface(QPaintEvent& event)
{
    QPainter painter(PaintBox1);
    // Source mode replaces pixels without blending; the black fill shows only where the exposed
    // area reaches beyond the surface.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event.rect(), Qt::black);
    painter.drawImage(event.rect().topLeft(), surface_, event.rect());
    if (caret_.Shown()) {
        // The caret is inverted in a copy, so the surface stays free of it and hiding takes just a
        // repaint. Clipping comes first: a caret 2 pixels wide at the last column keeps 1 pixel.
        const QRect caret = caret_.Rect().intersected(surface_.rect());
        if (!caret.isEmpty()) {
            QImage inverted = surface_.copy(caret);
            inverted.invertPixels();
            painter.drawImage(caret.topLeft(), inverted);
        }
    }
}

// --- Caret ----------------------------------------------------------------------

void TScanDraw::CreateCaret(QSize size) { caret_.Create(size); }
void TScanDraw::SetCaretPos(QPoint position) { caret_.SetPos(position); }
void TScanDraw::ShowCaret() { caret_.Show(); }
void TScanDraw::HideCaret() { caret_.Hide(); }
void TScanDraw::DestroyCaret() { caret_.Destroy(); }

// --- Edits ------------------------------------------------------------------------

void TScanDraw::FinishEdit()
{
    if (!OpenEdit)
        return;
    // OpenEdit is empty at once, so later events pass the edit by, while the object lives on
    // because one of its handlers may still be running. The queued call frees it from the event
    // loop; if the window goes first, Qt drops the call and the member frees the edit.
    finishedEdit_ = std::move(OpenEdit);
    QMetaObject::invokeMethod(
        this, [this] { finishedEdit_.reset(); }, Qt::QueuedConnection);
}

void TScanDraw::EndOpenEdit()
{
    if (!OpenEdit)
        return;
    // Moved out first, so that a FinishEdit or EndOpenEdit reached from EndAbruptly finds no open
    // edit and returns. The edit is destroyed at the end of this function, so its own handlers
    // must use FinishEdit instead.
    const std::unique_ptr<WindowEdit> edit = std::move(OpenEdit);
    edit->EndAbruptly();
}

template <typename Handler> void TScanDraw::ForwardToEdit(Handler&& handler)
{
    if (OpenEdit)
        handler(*OpenEdit);
}

void TScanDraw::FormKeyDown(QKeyEvent& event)
{
    ForwardToEdit([&](WindowEdit& edit) { edit.KeyDown(event); });
}

void TScanDraw::FormKeyPress(QKeyEvent& event)
{
    ForwardToEdit([&](WindowEdit& edit) { edit.KeyPress(event); });
}

void TScanDraw::PaintBox1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers)
{
    ForwardToEdit([&](WindowEdit& edit) { edit.MouseDown(button, x, y, modifiers); });
}

void TScanDraw::PaintBox1MouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers)
{
    ForwardToEdit([&](WindowEdit& edit) { edit.MouseMove(buttons, x, y, modifiers); });
}

void TScanDraw::PaintBox1MouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers)
{
    ForwardToEdit([&](WindowEdit& edit) { edit.MouseUp(button, x, y, modifiers); });
}

// Replaces the handler for all windows, also those already open; an empty one turns file drops
// off.
void TScanDraw::SetDropHandler(DropHandler handler) { InstalledDropHandler() = std::move(handler); }

// --- Messages -----------------------------------------------------------------------

void TScanDraw::HandleMessage(int message, int param)
{
    switch (message) {
    case Msg::Receive:
        // Other parameter values are ignored here and for Transmit, while WindowState treats
        // everything but Start as a return to normal size.
        if (param == Param::Start)
            StartReceive();
        else if (param == Param::Stop)
            StopReceive();
        break;
    case Msg::Transmit:
        if (param == Param::Start)
            StartTransmit();
        else if (param == Param::Stop)
            EndOfTransmission();
        break;
    case Msg::WindowState:
        if (param == Param::Start)
            showMinimized();
        else
            showNormal();
        break;
    case Msg::Qrm:
        QrmUndo();
        break;
    case Msg::Watchdog:
        EndOfPicture();
        break;
    default:
        break;
    }
}
