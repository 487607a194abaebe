#include "core/Globals.h"

#include "core/Cursors.h"
#include "core/ModeTable.h"
#include "core/SerialPort.h"
#include "core/SettingsFile.h"

#include <QDir>

std::int16_t PortNumber;
QString PortName;
QString CallSign;
QString PictureFileName;
bool StampCallSign;
bool MultiWindow;
std::int16_t WindowSizeCode;
std::int16_t SettingsReserved;
bool OverlapWindows;
std::uint32_t TextShadowColor;
bool Format4x3;
bool FreeInsetScaling;
bool ReceiveAfterTransmit;
bool NewWindowPerReceive;

std::unique_ptr<SerialPort> CommId;
std::int16_t ModeId;
const ModeRecordBytes* ModeRecord;
std::int16_t SyncLossLimit;
bool FilterOn;

std::int16_t TransferState;
std::int16_t CurrentLine;
std::int16_t TxColumn;
std::int16_t RxCount;
std::int16_t DisplayRow;
std::int16_t ShadowRow;
bool ShadowActive;
std::optional<QImage> ShadowPicture;
std::uint8_t RxByte;
std::array<std::uint8_t, LineBufferSize> RxLine;
std::array<std::uint8_t, LineBufferSize> TxLine;
bool NextWindowReceives;
bool ReceiveNeedsNewWindow;

std::int16_t PictureWindowCount;
QPointer<TScanDraw> ActivePictureWindow;
QPointer<TScanDraw> TransferWindow;
QPointer<TScanDraw> ReceiveWindow;
QPointer<TScanDraw> TransmitWindow;
QPointer<TScanDraw> EditWindow;
QPointer<TScanDraw> EditedPictureWindow;
QPointer<TForm1> EditorWindow;
QPointer<TScanDraw> HookOwner;
QString SaveFileName;
std::int16_t WindowClientWidth;
std::int16_t WindowClientHeight;
double ZoomX;
double ZoomY;
QString StartDirectory;

QPen EditorPen;
QBrush EditorBrush;
std::int16_t EditorInsetWidth;
std::int16_t EditorInsetHeight;
std::uint8_t EditMode;
std::int16_t InsetWidth;
std::int16_t InsetHeight;
double InsetAspect;
double InsetAspectInverse;
std::int16_t InsetDragState;
bool ShadowTextOn;
std::int16_t ShadowOffset;
QFont TextFont;
QColor TextFontColor;
std::optional<QImage> WorkCopy;

std::array<QCursor, 13> CustomCursors;

namespace {

// The settings file lives in the directory the program was started from.
QString CurrentStartDirectory()
{
    QString dir = QDir::currentPath();
    // A working directory that has been removed has no path: no directory
    // then, rather than the root.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The sans-serif face that stands in for the dialogs' "MS Sans Serif".
QFont DefaultTextFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

}  // namespace

void InitToolState()
{
    EditorPen = QPen(QBrush(Qt::black), 1, Qt::SolidLine);
    EditorBrush = QBrush(Qt::white, Qt::NoBrush);
    EditorInsetWidth = 170;
    EditorInsetHeight = 127;
    EditMode = EditModeNone;
    InsetWidth = 170;
    InsetHeight = 127;
    InsetAspect = 170.0 / 127.0;
    InsetAspectInverse = 127.0 / 170.0;
    InsetDragState = 121;
    ShadowTextOn = true;
    ShadowOffset = 3;
    TextFont = DefaultTextFont();
    TextFontColor = QColor(255, 0, 0);
    WorkCopy.reset();
    CustomCursors = MakeCustomCursors();
}

void ResetSettingsAndState()
{
    StartDirectory = CurrentStartDirectory();

    PortNumber = 101;
    PortName = QStringLiteral("COM2:");
    CallSign.clear();
    PictureFileName.clear();
    StampCallSign = true;
    MultiWindow = true;
    WindowSizeCode = WindowSizeNormal;
    SettingsReserved = 277;
    OverlapWindows = true;
    TextShadowColor = 0x0000FFFF;
    Format4x3 = false;
    FreeInsetScaling = false;
    ReceiveAfterTransmit = false;
    NewWindowPerReceive = false;
    ResetSettingsTextFields();

    CommId.reset();
    ModeId = Martin1().modeId;
    ModeRecord = &Martin1().record;
    SyncLossLimit = Martin1().syncLossLimit;
    FilterOn = true;

    TransferState = StateIdle;
    CurrentLine = 0;
    TxColumn = 0;
    RxCount = 0;
    DisplayRow = 0;
    ShadowRow = 0;
    ShadowActive = false;
    ShadowPicture.reset();
    RxByte = 0;
    RxLine.fill(0);
    TxLine.fill(0);
    NextWindowReceives = false;
    ReceiveNeedsNewWindow = false;

    PictureWindowCount = 0;
    ActivePictureWindow = QPointer<TScanDraw>();
    TransferWindow = QPointer<TScanDraw>();
    ReceiveWindow = QPointer<TScanDraw>();
    TransmitWindow = QPointer<TScanDraw>();
    EditWindow = QPointer<TScanDraw>();
    EditedPictureWindow = QPointer<TScanDraw>();
    EditorWindow = QPointer<TForm1>();
    HookOwner = QPointer<TScanDraw>();
    SaveFileName.clear();
    WindowClientWidth = PictureWidth;
    WindowClientHeight = PictureHeight;
    ZoomX = 1.0;
    ZoomY = 1.0;
}

void InitSettings()
{
    ResetSettingsAndState();
    LoadSettings();
}

void ApplyWindowSizeCode(std::int16_t code)
{
    struct Size {
        std::int16_t code, width, height;
        double zoom;
    };
    static constexpr Size sizes[] = {
        {WindowSizeNormal, 341, 256, 1.0},
        {WindowSizeMedium, 512, 384, 1.5},
        {WindowSizeLarge, 682, 512, 2.0},
    };
    for (const Size& size : sizes) {
        if (size.code == code) {
            WindowClientWidth = size.width;
            WindowClientHeight = size.height;
            ZoomX = size.zoom;
            ZoomY = size.zoom;
            return;
        }
    }
}

QImage NewPicture()
{
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

QColor ShadowColorOf(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::uint32_t BgrOf(const QColor& color)
{
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) | (std::uint32_t(color.blue()) << 16);
}
