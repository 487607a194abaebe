// TForm1: construction, layout, opening and closing, the key preview, and
// the editor's place in the start-up order.
#include "editor/Editor.h"

#include "core/ColorSwatch.h"
#include "core/Globals.h"
#include "core/Glyphs.h"
#include "editor/ColorGrid.h"
#include "editor/DrawingArea.h"
#include "transfer/CommandMessages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

// A QPointer turns null by itself when the dialog is destroyed, so CreateForm1 can then build a
// new one.
QPointer<TForm1> Form1;

namespace {

const QColor Teal(0, 128, 128);
const QColor Grey(128, 128, 128);

QFrame* Panel(QWidget* parent, QRect geometry, QColor color)
{
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without this Qt would not paint the panel's background, and the Window colour set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    return panel;
}

QToolButton* Button(QWidget* parent, int x, int y, Glyph glyph, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setGeometry(x, y, 25, 25);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    // A click on a tool button leaves the keyboard focus where it was, so Enter keeps its meaning
    // while the user changes tools.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QDialog(parent),
      tools_(MakeEditorTools()),
      workCanvas_(EditorBitmap),
      generator_(std::random_device{}()),
      colorDialogColor_(0, 128, 0)
{
    // An empty function selects the built-in generator, so random_ is callable from the start.
    SetRandomSource(nullptr);
    BuildLayout();
    // The surface belongs to blatt, which exists only once BuildLayout has run. This is why the
    // screen canvas is optional and filled in here, not in the initialiser list.
    screenCanvas_.emplace(blatt->Surface());
}

TForm1::~TForm1()
{
    // The application object can outlive the dialog, so neither a drag pointer nor the key filter
    // may remain if the dialog is destroyed while open. Removing a filter that is not installed
    // does nothing.
    EndInsetDragPointer();
    qApp->removeEventFilter(this);
}

void TForm1::BuildLayout()
{
    setWindowTitle(QStringLiteral("Bildbearbeiten"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(590, 350);
    setModal(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Grey);
    setPalette(palette);

    Panel2 = Panel(this, QRect(0, 0, 590, 29), Teal);
    auto* label2 = new QLabel(QStringLiteral("Stift"), Panel2);
    label2->move(8, 4);
    auto* shape2 = Panel(Panel2, QRect(32, 4, 41, 17), Qt::white);
    // The frame was created after the label and would lie above it where they overlap; lowering it
    // keeps "Stift" readable.
    shape2->lower();
    SpeedLadenButton10 = Button(Panel2, 56, 1, Glyph::Load, QStringLiteral("Bild laden"));
    SpeedButton7 = Button(Panel2, 81, 1, Glyph::Save, QStringLiteral("Bild speichern"));
    SpeedButton3 = Button(Panel2, 129, 1, Glyph::Copy, QStringLiteral("Kopieren"));
    SpeedButton1 = Button(Panel2, 152, 1, Glyph::Paste, QStringLiteral("Einfügen"));
    LadenEinfuegen = Button(Panel2, 176, 1, Glyph::InsetLoad, QStringLiteral("Bild im Bild laden"));
    SpeedButton6 = Button(Panel2, 201, 1, Glyph::Inset, QStringLiteral("Bild im Bild einfügen"));
    SpeedBildBild1 = Button(Panel2, 256, 1, Glyph::InsetSize, QStringLiteral("Bild im Bild Größe"));
    SpeedButton5 = Button(Panel2, 281, 1, Glyph::PenWidth, QStringLiteral("Stiftbreite"));
    undo1 = Button(Panel2, 352, 1, Glyph::Undo, QStringLiteral("Rückgängig"));
    loesch1 = Button(Panel2, 376, 1, Glyph::Clear, QStringLiteral("Löschen"));
    anzeige = new QLabel(Panel2);
    anzeige->setGeometry(488, 3, 89, 20);
    anzeige->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    anzeige->setAlignment(Qt::AlignCenter);

    toolbar = Panel(this, QRect(0, 29, 29, 321), Teal);
    toolGroup_ = new QButtonGroup(this);
    toolGroup_->setExclusive(true);
    // Each row names the member that receives the button, so the loop below creates, registers and
    // stores all tools in the same way. A new tool needs a row here and an entry in
    // MakeEditorTools.
    struct ToolButton {
        QToolButton** button;
        EditorToolKind kind;
        Glyph glyph;
        const char* hint;
    };
    const ToolButton toolButtons[] = {
        {&tool_freihand, EditorToolKind::Freehand, Glyph::Freehand, "Stift"},
        {&tool_linie, EditorToolKind::Line, Glyph::Line, "Linie"},
        {&tool_kreis, EditorToolKind::Ellipse, Glyph::Ellipse, "Kreis"},
        {&tool_rechteck, EditorToolKind::Rectangle, Glyph::Rectangle, "Rechteck"},
        {&tool_RndRect, EditorToolKind::RoundRect, Glyph::RoundRect, "Rechteck"},
        {&tool_pipette, EditorToolKind::Pipette, Glyph::Pipette, "Farbe übernehmen"},
        {&tool_spray, EditorToolKind::Spray, Glyph::Spray, "Spraydose"},
        {&tool_eimer, EditorToolKind::Fill, Glyph::Fill, "Füllen"},
        {&tool_radiergummi, EditorToolKind::Eraser, Glyph::Eraser, "Radiergummi"},
    };
    int y = 1;
    for (const ToolButton& t : toolButtons) {
        // The hints are plain UTF-8 bytes and must be decoded as such, or the umlauts would be
        // garbled.
        QToolButton* button = Button(toolbar, 1, y, t.glyph, QString::fromUtf8(t.hint));
        button->setCheckable(true);
        // The button's id in the group is its tool kind as a number, which ties the checked button
        // to the tool set without a second table.
        toolGroup_->addButton(button, static_cast<int>(t.kind));
        *t.button = button;
        // Buttons are 25 high but 24 apart, so neighbours share one pixel row. The nine start at
        // 1, 25, 49 and so on to 193, and the last ends within the 321-pixel bar.
        y += 24;
    }
    tool_freihand->setChecked(true);
    // buttonClicked reports clicks, not setChecked calls, so checking a button from code does not
    // run the handler. The cast holds because the loop above puts only QToolButtons into the
    // group.
    connect(toolGroup_, &QButtonGroup::buttonClicked, this,
        [this](QAbstractButton* button) { tool_schereClick(static_cast<QToolButton*>(button)); });

    blatt = new DrawingArea(this);
    blatt->move(45, 45);
    // The surface gets its size here, before the constructor attaches the screen canvas to it.
    blatt->SetAreaSize(QSize(PictureWidth, PictureHeight));

    auto* bevel1 = new QFrame(this);
    bevel1->setGeometry(400, 40, 177, 145);
    bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Image1 = new QLabel(this);
    Image1->setGeometry(408, 48, 162, 129);
    Image1->setScaledContents(true);
    Image1->setToolTip(QStringLiteral("Zwischenablage"));
    auto* label1 = new QLabel(QStringLiteral("Zwischenablage"), this);
    label1->move(456, 184);
    QPalette white = label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label1->setPalette(white);

    ColorGrid1 = new ColorGrid(this);
    ColorGrid1->setGeometry(400, 200, 96, 104);
    Hintergrund = new ColorSwatch(this, 3, Qt::white);
    Hintergrund->setGeometry(504, 200, 65, 65);
    Hintergrund->setToolTip(QStringLiteral("Hintergrundfarbe"));
    vordergrund = new ColorSwatch(this, 3, Qt::white);
    vordergrund->setGeometry(520, 216, 57, 57);
    vordergrund->setToolTip(QStringLiteral("Vordergrundfarbe"));
    // The swatches overlap from (520, 216) to the lower right corner of the background swatch; the
    // foreground one has to stay in front.
    vordergrund->raise();

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Übernehmen"), this);
    BitBtn1->setGeometry(64, 312, 137, 33);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbruch"), this);
    BitBtn2->setGeometry(416, 312, 137, 33);
    BitBtn2->setDefault(true);

    connect(SpeedLadenButton10, &QToolButton::clicked, this, &TForm1::Laden1Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TForm1::Sichern1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::Kopieren2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::NeuausZwischenablage1Click);
    connect(LadenEinfuegen, &QToolButton::clicked, this, &TForm1::LadenEinfuegenClick);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm1::Einfgen1Click);
    connect(SpeedBildBild1, &QToolButton::clicked, this, &TForm1::SpeedBildBild1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(undo1, &QToolButton::clicked, this, &TForm1::undo1Click);
    connect(loesch1, &QToolButton::clicked, this, &TForm1::loesch1Click);
    connect(blatt, &DrawingArea::MouseDown, this, &TForm1::blattMouseDown);
    connect(blatt, &DrawingArea::MouseMove, this, &TForm1::blattMouseMove);
    connect(blatt, &DrawingArea::MouseUp, this, &TForm1::blattMouseUp);
    connect(ColorGrid1, &ColorGrid::Changed, this, &TForm1::ColorGrid1Change);
    connect(vordergrund, &ColorSwatch::Released, this, &TForm1::vordergrundMouseUp);
    connect(Hintergrund, &ColorSwatch::Released, this, &TForm1::hintergrundMouseUp);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
}

void TForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would replace EditorBitmap and lose the edits made so
    // far.
    if (event->spontaneous())
        return;
    // Key presses go to the focused child, not to the dialog, so the filter sits on the
    // application while the dialog is open. done() takes it off again.
    qApp->installEventFilter(this);
    FormShow();
}

void TForm1::FormShow()
{
    // A fresh picture comes first, because the steps below take its size, copy into it and paint
    // from it.
    EditorBitmap = NewPicture();
    SelectTool(EditorToolKind::Freehand);
    blatt->SetAreaSize(EditorBitmap.size());
    ColorGrid1Change();
    EditorWindow = this;
    RefreshClipboardPreview();
    // WorkCopy is scaled to the size of the new picture. If there is none, the editor opens with
    // what NewPicture returned.
    if (WorkCopy)
        raster::StretchCopy(*WorkCopy, EditorBitmap);
    blattPaint();
    BitBtn2->setFocus();  // Enter means "Abbruch" until another button takes the focus
}

// Drops everything that belongs to the picture just edited; done() calls it on the way out.
// EditorModified, the tool and the colours are left as they are.
void TForm1::FormCloseQuery()
{
    EditorBitmap = QImage();
    // A floating inset belongs to this picture; it must not reappear in the next one.
    EditorInset.reset();
    EditorInsetFloating = false;
    EditorDrawing = false;
    EndInsetDragPointer();
}

void TForm1::done(int result)
{
    // The filter goes first so that no key press reaches FormKeyDown while the state is being
    // cleared. QDialog::done comes last, as it hides the dialog and ends exec() with the result.
    qApp->removeEventFilter(this);
    FormCloseQuery();
    QDialog::done(result);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window's own close hands nothing back and posts nothing.
    done(QDialog::Rejected);
    event->accept();
}

void TForm1::reject() { BitBtn2Click(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Keys for this window only: the dialogs it opens keep their arrow keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // The filter sees the events of every object in the application. The widget test above
        // makes this cast valid, and the window comparison leaves out other top-level windows.
        if (static_cast<QWidget*>(watched)->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (FormKeyDown(key->key(), key->modifiers()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only these four modifiers count. Qt can add a keypad flag to arrow keys, which would
    // otherwise make the comparison with Shift fail.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift alone gives steps of 8 pixels; Ctrl+Shift+Left, like Left without modifiers, moves by
    // 1.
    const int step = held == Qt::ShiftModifier ? 8 : 1;
    QPoint delta;
    switch (key) {
    case Qt::Key_Left:
        delta = QPoint(-step, 0);
        break;
    case Qt::Key_Up:
        delta = QPoint(0, -step);
        break;
    case Qt::Key_Right:
        delta = QPoint(step, 0);
        break;
    case Qt::Key_Down:
        delta = QPoint(0, step);
        break;
    default:
        return false;
    }
    // Moves the real cursor, in screen coordinates, so the drawing area learns of it through its
    // ordinary mouse events and nothing has to be drawn here.
    QCursor::setPos(QCursor::pos() + delta);
    return true;
}

void TForm1::SetRandomSource(std::function<int(int)> random)
{
    if (random) {
        random_ = std::move(random);
        return;
    }
    // Both bounds are inclusive, so n = 10 yields 0 to 9; n must be at least 1. The function
    // captures this dialog and draws on its generator_, so it must not outlive it.
    random_ = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator_); };
}

void CreateForm1(QWidget* parent)
{
    // A second call changes nothing and ignores its parent argument, so start-up and first use may
    // both call this.
    if (Form1)
        return;
    Form1 = new TForm1(parent);
    RegisterEditorMessage([](TForm1& editor) { editor.RefreshClipboardPreview(); });
}

void ShowPictureEditor()
{
    CreateForm1(nullptr);
    // exec() blocks until done() runs. Each opening shows the dialog anew, and showEvent then
    // loads the picture through FormShow.
    Form1->exec();
}
