// The program's shared state: settings, converter and transfer state, window
// bookkeeping and editing tool state, as plain globals of one module.
// InitToolState() and InitSettings() set every one of them to its default;
// tests reset them through the same two functions.
#pragma once

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class TScanDraw;
class TForm1;
class SerialPort;

// Picture geometry.
inline constexpr std::int16_t PictureWidth = 341;
inline constexpr std::int16_t PictureHeight = 256;

// Transfer states and window roles.
inline constexpr std::int16_t StateIdle = 256;
inline constexpr std::int16_t StateReceiving = 64;
inline constexpr std::int16_t StateTransmitting = 32;
inline constexpr std::int16_t RoleTransmitting = 400;
inline constexpr std::int16_t RoleReceiving = 401;
inline constexpr std::int16_t RoleIdle = 403;

// Edit modes.
inline constexpr std::uint8_t EditModeTyping = 10;
inline constexpr std::uint8_t EditModeInset = 12;
inline constexpr std::uint8_t EditModeNone = 13;

// Line buffers hold indexes 0 to 1030.
inline constexpr int LineBufferSize = 1031;

// --- Persisted settings (the settings record) -------------------------------
extern std::int16_t PortNumber;  // 100 = COM1 … 103 = COM4
extern QString PortName;         // "COM1" … "COM4" once the setup dialog ran
extern QString CallSign;         // at most 15 characters
extern QString PictureFileName;  // whole path; stored only when it fits
extern bool StampCallSign;
extern bool MultiWindow;
extern std::int16_t WindowSizeCode;                    // one of the three below
inline constexpr std::int16_t WindowSizeNormal = 100;  // 341 × 256
inline constexpr std::int16_t WindowSizeMedium = 200;  // 512 × 384
inline constexpr std::int16_t WindowSizeLarge = 300;   // 682 × 512
extern std::int16_t SettingsReserved;
extern bool OverlapWindows;
extern std::uint32_t TextShadowColor;  // 0x00BBGGRR
extern bool Format4x3;
extern bool FreeInsetScaling;
extern bool ReceiveAfterTransmit;
extern bool NewWindowPerReceive;

// --- Converter and mode state -----------------------------------------------
extern std::unique_ptr<SerialPort> CommId;  // the open port, or none
extern std::int16_t ModeId;
extern std::int16_t SyncLossLimit;
extern bool FilterOn;

// --- Transfer state -----------------------------------------------------------
extern std::int16_t TransferState;
extern std::int16_t CurrentLine;
extern std::int16_t TxColumn;
extern std::int16_t RxCount;
extern std::int16_t DisplayRow;
extern std::int16_t ShadowRow;
extern bool ShadowActive;
extern std::optional<QImage> ShadowPicture;  // 341 × 256 RGB32, or none
extern std::uint8_t RxByte;
extern std::array<std::uint8_t, LineBufferSize> RxLine;
extern std::array<std::uint8_t, LineBufferSize> TxLine;
extern bool NextWindowReceives;
extern bool ReceiveNeedsNewWindow;

// --- Window bookkeeping -------------------------------------------------------
extern std::int16_t PictureWindowCount;
extern QPointer<TScanDraw> ActivePictureWindow;
extern QPointer<TScanDraw> TransferWindow;
extern QPointer<TScanDraw> ReceiveWindow;
extern QPointer<TScanDraw> TransmitWindow;
extern QPointer<TScanDraw> EditWindow;
extern QPointer<TScanDraw> EditedPictureWindow;
extern QPointer<TForm1> EditorWindow;
extern QPointer<TScanDraw> HookOwner;  // picture window that file drops go to
extern QString SaveFileName;           // whole path
extern std::int16_t WindowClientWidth;
extern std::int16_t WindowClientHeight;
extern double ZoomX;
extern double ZoomY;
extern QString StartDirectory;  // ends with '/'; empty when the working directory is gone

// --- Editing tool state ---------------------------------------------------------
extern QPen EditorPen;
extern QBrush EditorBrush;
extern std::int16_t EditorInsetWidth;
extern std::int16_t EditorInsetHeight;
extern std::uint8_t EditMode;
extern std::int16_t InsetWidth;
extern std::int16_t InsetHeight;
extern double InsetAspect;
extern double InsetAspectInverse;
extern std::int16_t InsetDragState;
extern bool ShadowTextOn;
extern std::int16_t ShadowOffset;
extern QFont TextFont;  // its colour is TextFontColor
extern QColor TextFontColor;
extern std::optional<QImage> WorkCopy;  // 341 × 256 RGB32, or none

// The twelve custom cursors, slots 1 … 12 (index 0 unused).
extern std::array<QCursor, 13> CustomCursors;

inline constexpr const char* ApplicationTitle = "Pelmar16";
inline constexpr const char* SettingsFileName = "PELMAR.KT9";

// Creates the editor pen and brush, sets the editing defaults and draws the cursors.
void InitToolState();
// Computes StartDirectory, sets every setting and state to its default and loads
// the settings file.
void InitSettings();
// The same defaults without touching the settings file (tests and InitSettings).
void ResetSettingsAndState();

// Window size code → client size and zoom; other codes change nothing.
void ApplyWindowSizeCode(std::int16_t code);

// A fresh black 341 × 256 picture.
QImage NewPicture();

// The text shadow colour as a QColor (the stored value is 0x00BBGGRR).
QColor ShadowColorOf(std::uint32_t bgr);
std::uint32_t BgrOf(const QColor& color);
