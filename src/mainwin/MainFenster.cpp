// The main window's creation, the start-up steps of its first paint, the
// screen-width rule of every paint, and the orderly shutdown.
#include "mainwin/MainFenster.h"

#include "core/ColorSwatch.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "raster/Raster.h"
#include "transfer/ScanDraw.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int ToolBarHeight = 33;
constexpr int CyclingIntervalMs = 3000;
constexpr int WatchdogStartIntervalMs = 15000;
}  // namespace

TMainFenster::TMainFenster(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral(" Pelmar 3.0 - KT9  by Tolvek electronic"));
    setFont(raster::PixelFont(QStringLiteral("DejaVu Sans"), 13, true));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QFrame(client);
    Panel1->setFixedHeight(ToolBarHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette grey = Panel1->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    Panel1->setPalette(grey);
    MdiArea = new QMdiArea(client);
    layout->addWidget(Panel1);
    layout->addWidget(MdiArea, 1);
    setCentralWidget(client);

    BuildControls();

    // The two timers only get their intervals and handlers here; the constructor itself does not
    // start them.
    Timer1.setInterval(CyclingIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TMainFenster::Timer1Timer);
    qrmTimer_.setInterval(WatchdogStartIntervalMs);
    connect(&qrmTimer_, &QTimer::timeout, this, &TMainFenster::QrmTimer1Timer);

    FontDialogFont = raster::PixelFont(QStringLiteral("DejaVu Sans"), 24, true);
    FontDialogColor = Qt::red;
    // Held as a replaceable function. This default only asks the event loop to end, so code after
    // a call still runs.
    ExitProgram = [](int code) { QCoreApplication::exit(code); };

    SetMainWindowLink(this);
    SetModeControls(this);
    SetEditCommandControls(this);
    installEventFilter(this);
    // The MDI area paints on its viewport, so the filter on the main window alone would not see
    // those paint events.
    MdiArea->viewport()->installEventFilter(this);
    FormCreate();
}

TMainFenster::~TMainFenster()
{
    // The picture windows go first, while the links they call still lead here.
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        delete sub;
    // Cleared only while it still points here, so that destroying this window does not cut off
    // another one that has since taken over the link.
    if (MainWindow() == this)
        SetMainWindowLink(nullptr);
    SetModeControls(nullptr);
    if (EditCommands() == this)
        SetEditCommandControls(nullptr);
}

void TMainFenster::FormCreate()
{
    // Holds back the screen-width rule until FormPaint has finished the start-up steps.
    Started = false;
    RefreshClipboardCommands();
    ResetCommands();
    ColorDialogColor = ShadowColorOf(TextShadowColor);
    Shape1->SetColor(ColorDialogColor);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainFenster::ClipboardChanged);
    ApplyWindowSizeCode(WindowSizeCode);
}

QMdiArea* TMainFenster::PictureArea() { return MdiArea; }

// The first paint runs the start-up steps; they must not run inside a paint
// event (the start-up dialog is modal), so they are queued from the first show.
void TMainFenster::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The flag is never reset, so hiding and showing the window again does not repeat the
    // start-up.
    if (!firstPaintQueued_) {
        firstPaintQueued_ = true;
        QTimer::singleShot(0, this, &TMainFenster::FormPaint);
    }
    // The native window handle may not exist before the window is shown, hence the connection
    // here. UniqueConnection keeps repeated shows from adding further ones.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &TMainFenster::QueueScreenWidthRule, Qt::UniqueConnection);
}

void TMainFenster::FormPaint()
{
    if (!Started) {
        if (SetupDialog) {
            // A cancelled set-up ends the program with code 1. The return is needed because the
            // exit only takes effect back in the event loop; Started stays false.
            if (SetupDialog->exec() != QDialog::Accepted) {
                ExitProgram(1);
                return;
            }
            SetupDialog->deleteLater();
            SetupDialog = nullptr;
        }
        // Set only after the set-up dialog has gone, so paints that happen while it is open queue
        // no width rule.
        Started = true;
        Fensterberlappen1->setChecked(OverlapWindows);
        Multifenster1->setChecked(MultiWindow);
        Rufzeichen1->setChecked(StampCallSign);
        Bildformat4x31->setChecked(Format4x3);
        FreiBildimBild1->setChecked(FreeInsetScaling);
        NeuRxein->setChecked(NewWindowPerReceive);
        AutoFenster->setChecked(ReceiveAfterTransmit);
        SpeedEmpfangClick(static_cast<QObject*>(this));
        TextFont = FontDialogFont;
        TextFontColor = FontDialogColor;
    }
    // Called directly because paints before Started were ignored and queued nothing.
    ApplyScreenWidthRule(ScreenWidth());
}

int TMainFenster::ScreenWidth() const
{
    const QScreen* current = screen();
    // Gives 0 when the window has no screen.
    return current ? current->geometry().width() : 0;
}

// Every paint of the frame ends with the screen-width rule; many paints in
// a row run it once.
void TMainFenster::QueueScreenWidthRule()
{
    if (screenRuleQueued_ || !Started)
        return;
    screenRuleQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rule runs, so a paint that the rule itself causes can queue another
        // pass. With this window as the timer's context, the call is dropped if the window is
        // destroyed first.
        screenRuleQueued_ = false;
        ApplyScreenWidthRule(ScreenWidth());
    });
}

bool TMainFenster::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        QueueScreenWidthRule();
    // The paint event is only observed and goes on to its normal handling.
    return QMainWindow::eventFilter(watched, event);
}

void TMainFenster::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TMainFenster::FormCloseQuery()
{
    // Only the transmitting window refuses. Ask it first, so that a refused
    // close leaves every other window as it was.
    if (TransmitWindow && !TransmitWindow->close())
        return false;
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        QPointer<QMdiSubWindow> window = sub;
        // A refusal here stops the shutdown, but windows closed earlier in the loop stay closed.
        if (!window->close())
            return false;
    }
    // Reached only when every window has agreed to close. After a refusal the settings are not
    // written, and the converter link and both timers carry on as before.
    SaveSettings();
    CloseConverterLink();
    Timer1.stop();
    qrmTimer_.stop();
    return true;
}
