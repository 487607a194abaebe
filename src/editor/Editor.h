// TForm1, "Bildbearbeiten": the modal paint dialog that retouches a copy of
// one picture window's picture. It works on its own EditorBitmap, shows it
// 1:1 in the drawing area `blatt` through a screen surface, and hands the
// result back through WorkCopy (message 1237) on "Übernehmen". While it is
// open WorkCopy is its one-level undo buffer.
//
// The dialog lives for the whole run, hidden between uses, so its tool,
// colours and EditorModified survive from one opening to the next.
#pragma once

#include "editor/EditorTools.h"
#include "raster/Raster.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>
#include <random>

class ColorGrid;
class ColorSwatch;
class DrawingArea;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class TForm1 : public QDialog, private ToolEnvironment {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Controls ---------------------------------------------------------------
    QFrame* Panel2 = nullptr;
    QToolButton* SpeedLadenButton10 = nullptr;  // "Bild laden"
    QToolButton* SpeedButton7 = nullptr;        // "Bild speichern"
    QToolButton* SpeedButton3 = nullptr;        // "Kopieren"
    QToolButton* SpeedButton1 = nullptr;        // "Einfügen"
    QToolButton* LadenEinfuegen = nullptr;      // "Bild im Bild laden"
    QToolButton* SpeedButton6 = nullptr;        // "Bild im Bild einfügen"
    QToolButton* SpeedBildBild1 = nullptr;      // "Bild im Bild Größe"
    QToolButton* SpeedButton5 = nullptr;        // "Stiftbreite"
    QToolButton* undo1 = nullptr;               // "Rückgängig"
    QToolButton* loesch1 = nullptr;             // "Löschen"
    QLabel* anzeige = nullptr;                  // pointer position
    QFrame* toolbar = nullptr;
    QToolButton* tool_freihand = nullptr;
    QToolButton* tool_linie = nullptr;
    QToolButton* tool_kreis = nullptr;
    QToolButton* tool_rechteck = nullptr;
    QToolButton* tool_RndRect = nullptr;
    QToolButton* tool_pipette = nullptr;
    QToolButton* tool_spray = nullptr;
    QToolButton* tool_eimer = nullptr;
    QToolButton* tool_radiergummi = nullptr;
    DrawingArea* blatt = nullptr;
    QLabel* Image1 = nullptr;  // clipboard preview
    ColorGrid* ColorGrid1 = nullptr;
    ColorSwatch* Hintergrund = nullptr;
    ColorSwatch* vordergrund = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "Übernehmen"
    QPushButton* BitBtn2 = nullptr;  // "Abbruch", the default button

    // --- State ------------------------------------------------------------------
    QImage EditorBitmap;  // null while the dialog is closed
    EditorToolKind EditorTool = EditorToolKind::Freehand;
    bool EditorDrawing = false;
    bool EditorModified = false;
    StrokePoints Stroke;
    std::optional<QImage> EditorInset;  // only while one floats
    bool EditorInsetFloating = false;
    QPoint EditorInsetPos;
    QPoint EditorDragPoint;

    // --- Canvas and tools (Editor_Drawing.cpp) -----------------------------------
    void FormShow();
    void FormCloseQuery();
    void blattPaint();
    void blattMouseDown(Qt::MouseButton button, QPoint p);
    void blattMouseMove(QPoint q);
    void blattMouseUp(Qt::MouseButton button, QPoint r);
    void tool_schereClick(QToolButton* sender);
    void ColorGrid1Change();
    void vordergrundMouseUp();
    void hintergrundMouseUp();
    void SpeedButton5Click();
    void SpeedBildBild1Click();
    // Arrow keys move the pointer; true when the key was taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The spray's generator: a uniform integer 0 … n − 1 (tests pin it).
    void SetRandomSource(std::function<int(int)> random);

    // --- Clipboard, undo, inset, leaving (Editor_Exchange.cpp) -----------------------
    void Kopieren2Click();
    void NeuausZwischenablage1Click();
    void Einfgen1Click();
    void LadenEinfuegenClick();
    void undo1Click();
    void loesch1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void RefreshClipboardPreview();
    void ShowEditorInset(QPoint at);
    void StampEditorInset();

    // --- Files (Editor_Files.cpp) -------------------------------------------------------
    void Laden1Click();
    void Sichern1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc presses "Abbruch".
    void reject() override;
    // Every way out releases EditorBitmap.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ToolEnvironment
    raster::Canvas& WorkCanvas() override { return workCanvas_; }
    raster::Canvas& ScreenCanvas() override { return *screenCanvas_; }
    StrokePoints& Points() override { return Stroke; }
    void ShowScreen() override;
    void Repaint() override { blattPaint(); }
    const QPen& Pen() const override;
    const QBrush& Brush() const override;
    void SetForegroundColor(const QColor& color) override;
    void SetBackgroundColor(const QColor& color) override;
    void Busy(const std::function<void()>& step) override;
    int Random(int n) override { return random_(n); }

    void BuildLayout();
    void SelectTool(EditorToolKind kind);
    void TakeUndoPoint();
    // Drag steps of a floating inset.
    bool InsetPress(Qt::MouseButton button, QPoint p);
    void InsetDrag(QPoint q);
    void InsetRelease();
    // A new floating inset at (0, 0), sized by FitEditorInset for the source.
    void FloatInset(QSize sourceSize, const QImage& picture);
    // Before a new inset: the old one on screen and stamped.
    void SettleInsetForNew();
    void EndInsetDragPointer();

    EditorToolSet tools_;
    QButtonGroup* toolGroup_ = nullptr;
    raster::Canvas workCanvas_;
    std::optional<raster::Canvas> screenCanvas_;
    std::mt19937 generator_;
    std::function<int(int)> random_;
    QColor colorDialogColor_;
    QString saveDialogName_;
    bool dragPointer_ = false;
};

// The one editor; created hidden in its place in the start-up order. Its
// creation also makes it the receiver of message 1239.
extern QPointer<TForm1> Form1;
void CreateForm1(QWidget* parent);
// The editor, modally (the main window's SpeedButton1Click); created on
// first use if start-up did not.
void ShowPictureEditor();
