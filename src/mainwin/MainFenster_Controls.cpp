// The tool bar and the menu bar of the main window, built from tables of
// positions, hints, captions and keys.
#include "MainFenster.h"

#include "ShadowSwatch.h"
#include "Globals.h"
#include "ToolGlyphs.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <optional>

namespace {

constexpr int ButtonTop = 4;
constexpr int ButtonSize = 25;

struct ToolButtonLayout {
    QToolButton* TMainFenster::*member;
    int x;
    int width;
    const char* hint;
    std::optional<Glyph> glyph;   // else the caption
    const char* caption;
    Qt::GlobalColor captionColor;
    bool latching;
};

}  // namespace

void TMainFenster::BuildToolBar()
{
    using M = TMainFenster;
    const ToolButtonLayout buttons[] = {
        {&M::SpeedButtonExit1, 4, 25, "Programm beenden  ", Glyph::Exit, "", Qt::black, false},
        {&M::SpeedButtonLaden1, 40, 25, "Bild laden  (Strg+L)", Glyph::Load, "", Qt::black, false},
        {&M::SpeedButton1, 64, 25, "Bild speichern [Strg + S ]", Glyph::Save, "", Qt::black, false},
        {&M::SpeedButtonNeu2, 88, 25, "Neu   (Str+N)", Glyph::New, "", Qt::black, false},
        {&M::SpeedButton2, 112, 25, "Aus Zwischenablage", Glyph::FromClipboard, "", Qt::black, false},
        {&M::SpeedZwischenablage1, 136, 25, "In Zwischenablage kopieren", Glyph::Copy, "", Qt::black, false},
        {&M::Speedeinfuegen, 160, 25, "Aus Zwischenablage einfügen", Glyph::Paste, "", Qt::black, false},
        {&M::SpeedMode1, 184, 33, "Mode ", std::nullopt, " M1", Qt::red, false},
        {&M::SpeedShow, 216, 25, "Arbeitsfenster in  Vordergrund [F3]", Glyph::Show, "", Qt::black, false},
        {&M::SpeedEmpfang, 248, 57, "Empfang [F4]", std::nullopt, "RX", Qt::darkGreen, true},
        {&M::SpeedSenden, 312, 57, "Senden [F5]", std::nullopt, "TX", Qt::red, true},
        {&M::SpeedQrm, 376, 25, "Qrm [F7]", Glyph::Qrm, "", Qt::black, false},
        {&M::SpeedFreerun, 400, 25, "Filter[F8]", Glyph::Filter, "", Qt::black, true},
        {&M::SpeedBildimbildladen, 424, 25, "Bild im Bild laden [F9]", Glyph::InsetLoad, "", Qt::black, false},
        {&M::SpeedBildimBild, 448, 25, "Bild im Bild aus Zwischenablage [F10]", Glyph::Inset, "", Qt::black, false},
        {&M::SpeedText, 472, 25, "Text [F11]", Glyph::Text, "", Qt::black, false},
        {&M::SpeedButton3, 496, 25, "Font", Glyph::Font, "", Qt::black, false},
        {&M::Schatten1, 520, 25, "Schattentext [F12]", Glyph::ShadowText, "", Qt::black, false},
        {&M::SchattenFarbe1, 544, 25, "", std::nullopt, "", Qt::black, false},
        {&M::SpeedPaint3, 568, 25, "Bild bearbeiten", Glyph::Paint, "", Qt::black, false},
        {&M::SpeedButtonBlaettern3, 600, 25, "Durchblättern", Glyph::Browse, "", Qt::black, true},
    };
    for (const ToolButtonLayout& tool : buttons) {
        auto* button = new QToolButton(Panel1);
        button->setGeometry(tool.x, ButtonTop, tool.width, ButtonSize);
        button->setToolTip(QString::fromUtf8(tool.hint));
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        if (tool.glyph) {
            button->setIcon(GlyphIcon(*tool.glyph));
            button->setIconSize(QSize(20, 20));
        } else {
            button->setText(QString::fromUtf8(tool.caption));
            // Coloured while it can be pressed; disabled it greys out as the style does.
            QPalette palette = button->palette();
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                palette.setColor(group, QPalette::ButtonText, tool.captionColor);
            button->setPalette(palette);
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        button->setCheckable(tool.latching);
        this->*tool.member = button;
    }
    SpeedQrm->setEnabled(false);
    SchattenFarbe1->setEnabled(false);

    Shape1 = new ShadowSwatch(Panel1);
    Shape1->setGeometry(547, 8, 17, 17);
    Shape1->setToolTip(QStringLiteral("Textschattenfarbe"));
    Shape1->raise();

    auto connectButton = [this](QToolButton* button, auto handler) {
        connect(button, &QToolButton::clicked, this, [this, button, handler] { handler(button); });
    };
    connectButton(SpeedButtonExit1, [this](QObject*) { Beenden1Click(); });
    connectButton(SpeedButtonLaden1, [this](QObject*) { Bildladen1Click(); });
    connectButton(SpeedButton1, [this](QObject*) { Billdspeichern1Click(); });
    connectButton(SpeedButtonNeu2, [this](QObject*) { Neu1Click(); });
    connectButton(SpeedButton2, [this](QObject*) { SpeedButton2Click(); });
    connectButton(SpeedZwischenablage1, [this](QObject*) { SpeedZwischenablage1Click(); });
    connectButton(Speedeinfuegen, [this](QObject*) { SpeedeinfuegenClick(); });
    connectButton(SpeedMode1, [this](QObject*) { SStvmode1Click(); });
    connectButton(SpeedShow, [this](QObject*) { BringToFrontClick(); });
    connectButton(SpeedEmpfang, [this](QObject* s) { SpeedEmpfangClick(s); });
    connectButton(SpeedSenden, [this](QObject* s) { SpeedSendenClick(s); });
    connectButton(SpeedQrm, [this](QObject*) { SpeedQrmClick(); });
    connectButton(SpeedFreerun, [this](QObject* s) { SpeedFreerunClick(s); });
    connectButton(SpeedBildimbildladen, [this](QObject*) { SpeedBildimbildladenClick(); });
    connectButton(SpeedBildimBild, [this](QObject*) { SpeedBildimBildClick(); });
    connectButton(SpeedText, [this](QObject* s) { SpeedTextClick(s); });
    connectButton(SpeedButton3, [this](QObject*) { SpeedButton3Click(); });
    connectButton(Schatten1, [this](QObject* s) { SpeedTextClick(s); });
    connectButton(SpeedPaint3, [this](QObject*) { SpeedPaint3Click(); });
    connectButton(SpeedButtonBlaettern3, [this](QObject*) { Blattern1Click(); });
    connect(Shape1, &ShadowSwatch::MouseUp, this, &TMainFenster::Shape1MouseUp);
}

namespace {

// A menu entry; `key` empty for none.
QAction* AddEntry(QMenu* menu, const char* caption, QKeySequence key = {}, bool check = false)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    if (!key.isEmpty())
        action->setShortcut(key);
    action->setCheckable(check);
    return action;
}

}  // namespace

void TMainFenster::BuildMenus()
{
    QMenuBar* bar = menuBar();

    Datei1 = bar->addMenu(QStringLiteral("&Datei"));
    Neu1 = AddEntry(Datei1, "&Neu", QKeySequence(Qt::CTRL | Qt::Key_N));
    Bildladen1 = AddEntry(Datei1, "Bild &laden......", QKeySequence(Qt::CTRL | Qt::Key_L));
    Billdspeichern1 = AddEntry(Datei1, "Bild &speichern..", QKeySequence(Qt::CTRL | Qt::Key_S));
    AusZwischenablage1 = AddEntry(Datei1, "&Aus Zwischenablage ");
    Datei1->addSeparator();
    Beenden1 = AddEntry(Datei1, "&Beenden");

    Bearbeiten1 = bar->addMenu(QStringLiteral("&Bearbeiten"));
    Kopieren1 = AddEntry(Bearbeiten1, "&Kopieren");
    Einfegen1 = AddEntry(Bearbeiten1, "&Einfügen");
    Bearbeiten1->addSeparator();
    BildimBild1 = AddEntry(Bearbeiten1, "&Bild imBild", QKeySequence(Qt::Key_F10));
    BildimBildladen1 = AddEntry(Bearbeiten1, "Bild im Bild &laden..", QKeySequence(Qt::Key_F9));
    Bildbearbeiten1 = AddEntry(Bearbeiten1, "Bild &bearbeiten");
    Bearbeiten1->addSeparator();
    Text1 = AddEntry(Bearbeiten1, "&Text", QKeySequence(Qt::Key_F11));
    Schattentext1 = AddEntry(Bearbeiten1, "&Schattentext", QKeySequence(Qt::Key_F12));

    Option1 = bar->addMenu(QStringLiteral("&Option"));
    FreiBildimBild1 = AddEntry(Option1, "&Bild im Bild frei skalierbar", {}, true);
    Option1->addSeparator();
    Bildformat4x31 = AddEntry(Option1, "Bild&format  4x3", {}, true);
    NeuRxein = AddEntry(Option1, "&Neues Fenster nach RX ein", {}, true);
    AutoFenster = AddEntry(Option1, "Empfangsfenster nach dem Senden", {}, true);
    Multifenster1 = AddEntry(Option1, "&Multifenster", {}, true);
    Fensterberlappen1 = AddEntry(Option1, "&Fenster überlappen", {}, true);
    Fenstergre1 = Option1->addMenu(QString::fromUtf8("Fenster&größe"));
    Normal1 = AddEntry(Fenstergre1, "&Normal  341*256");
    Milttel1 = AddEntry(Fenstergre1, "&Mittel     512*384");
    Gro2 = AddEntry(Fenstergre1, "&Groß       682*512");
    Option1->addSeparator();
    Rufzeichen1 = AddEntry(Option1, "&Rufzeichen", {}, true);
    Multifenster1->setChecked(true);
    Fensterberlappen1->setChecked(true);
    Rufzeichen1->setChecked(true);

    Info1 = bar->addMenu(QStringLiteral("&Info"));
    UeberPelmar1 = AddEntry(Info1, "&Über Pelmar");

    Betrieb1 = bar->addMenu(QStringLiteral("B&etrieb"));
    Senden1 = AddEntry(Betrieb1, "&Senden", QKeySequence(Qt::Key_F5), true);
    Empfang1 = AddEntry(Betrieb1, "&Empfang", QKeySequence(Qt::Key_F4), true);
    Betrieb1->addSeparator();
    Qrm1 = AddEntry(Betrieb1, "&Qrm", QKeySequence(Qt::Key_F7));
    Freerun1 = AddEntry(Betrieb1, "&Filter", QKeySequence(Qt::Key_F8), true);

    Mode1 = bar->addMenu(QStringLiteral("&Mode"));
    SStvmode1 = AddEntry(Mode1, "&SSTV - Mode");

    Window1 = bar->addMenu(QStringLiteral("&Fenster"));
    Ueberlappend1 = AddEntry(Window1, "&Überlappend");
    Sybole1 = AddEntry(Window1, "&Sybole anordnen");
    Closeall1 = AddEntry(Window1, "&Alle löschen");
    Window1->addSeparator();
    Blattern1 = AddEntry(Window1, "&Durchblättern", {}, true);
    Next1 = AddEntry(Window1, "&Nächstes");
    Window1->addSeparator();
    Bringtofront = AddEntry(Window1, "&Arbeitsfenster", QKeySequence(Qt::Key_F3));
    connect(Window1, &QMenu::aboutToShow, this, &TMainFenster::FillWindowMenu);

    // A checkable entry has already flipped its check mark when it fires;
    // the commands decide by the mark it had before the click.
    auto connectEntry = [this](QAction* entry, auto handler) {
        connect(entry, &QAction::triggered, this, [entry, handler](bool checked) {
            if (entry->isCheckable())
                entry->setChecked(!checked);
            handler(entry);
        });
    };
    connectEntry(Neu1, [this](QObject*) { Neu1Click(); });
    connectEntry(Bildladen1, [this](QObject*) { Bildladen1Click(); });
    connectEntry(Billdspeichern1, [this](QObject*) { Billdspeichern1Click(); });
    connectEntry(AusZwischenablage1, [this](QObject*) { SpeedButton2Click(); });
    connectEntry(Beenden1, [this](QObject*) { Beenden1Click(); });
    connectEntry(Kopieren1, [this](QObject*) { SpeedZwischenablage1Click(); });
    connectEntry(Einfegen1, [this](QObject*) { SpeedeinfuegenClick(); });
    connectEntry(BildimBild1, [this](QObject*) { SpeedBildimBildClick(); });
    connectEntry(BildimBildladen1, [this](QObject*) { SpeedBildimbildladenClick(); });
    connectEntry(Bildbearbeiten1, [this](QObject*) { SpeedPaint3Click(); });
    connectEntry(Text1, [this](QObject* s) { SpeedTextClick(s); });
    connectEntry(Schattentext1, [this](QObject* s) { SpeedTextClick(s); });
    connectEntry(FreiBildimBild1, [this](QObject*) { ToggleOption(FreiBildimBild1, FreeInsetScaling); });
    connectEntry(Bildformat4x31, [this](QObject*) { ToggleOption(Bildformat4x31, Format4x3); });
    connectEntry(NeuRxein, [this](QObject*) { ToggleOption(NeuRxein, NewWindowPerReceive); });
    connectEntry(AutoFenster, [this](QObject*) { ToggleOption(AutoFenster, ReceiveAfterTransmit); });
    connectEntry(Multifenster1, [this](QObject*) { ToggleOption(Multifenster1, MultiWindow); });
    connectEntry(Fensterberlappen1, [this](QObject*) { ToggleOption(Fensterberlappen1, OverlapWindows); });
    connectEntry(Rufzeichen1, [this](QObject*) { ToggleOption(Rufzeichen1, StampCallSign); });
    connectEntry(Normal1, [this](QObject*) { Normal1Click(); });
    connectEntry(Milttel1, [this](QObject*) { Milttel1Click(); });
    connectEntry(Gro2, [this](QObject*) { Gro2Click(); });
    connectEntry(UeberPelmar1, [this](QObject*) { UeberPelmar1Click(); });
    connectEntry(Senden1, [this](QObject* s) { SpeedSendenClick(s); });
    connectEntry(Empfang1, [this](QObject* s) { SpeedEmpfangClick(s); });
    connectEntry(Qrm1, [this](QObject*) { SpeedQrmClick(); });
    connectEntry(Freerun1, [this](QObject* s) { SpeedFreerunClick(s); });
    connectEntry(SStvmode1, [this](QObject*) { SStvmode1Click(); });
    connectEntry(Ueberlappend1, [this](QObject*) { Ueberlappend1Click(); });
    connectEntry(Sybole1, [this](QObject*) { Sybole1Click(); });
    connectEntry(Closeall1, [this](QObject*) { Closeall1Click(); });
    connectEntry(Blattern1, [this](QObject*) { Blattern1Click(); });
    connectEntry(Next1, [this](QObject*) { Next1Click(); });
    connectEntry(Bringtofront, [this](QObject*) { BringToFrontClick(); });
}

// The window menu lists the open picture windows below its own entries, as
// the window system does for an MDI frame.
void TMainFenster::FillWindowMenu()
{
    for (QAction* entry : windowListEntries_) {
        Window1->removeAction(entry);
        entry->deleteLater();
    }
    windowListEntries_.clear();
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    windowListEntries_.append(Window1->addSeparator());
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        QAction* entry = Window1->addAction(QStringLiteral("&%1 %2").arg(number++).arg(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == MdiArea->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (window)
                MdiArea->setActiveSubWindow(window);
        });
        windowListEntries_.append(entry);
    }
}

void TMainFenster::MapControls()
{
    auto set = [this](Control c, QToolButton* button, QAction* entry, QMenu* menu = nullptr) {
        controls_[static_cast<std::size_t>(c)] = {button, entry, menu};
    };
    set(Control::SpeedButton1, SpeedButton1, nullptr);
    set(Control::Billdspeichern1, nullptr, Billdspeichern1);
    set(Control::SpeedZwischenablage1, SpeedZwischenablage1, nullptr);
    set(Control::Kopieren1, nullptr, Kopieren1);
    set(Control::Speedeinfuegen, Speedeinfuegen, nullptr);
    set(Control::Einfegen1, nullptr, Einfegen1);
    set(Control::SpeedButton2, SpeedButton2, nullptr);
    set(Control::AusZwischenablage1, nullptr, AusZwischenablage1);
    set(Control::SpeedBildimBild, SpeedBildimBild, nullptr);
    set(Control::BildimBild1, nullptr, BildimBild1);
    set(Control::SpeedBildimbildladen, SpeedBildimbildladen, nullptr);
    set(Control::BildimBildladen1, nullptr, BildimBildladen1);
    set(Control::SpeedText, SpeedText, nullptr);
    set(Control::Text1, nullptr, Text1);
    set(Control::Schatten1, Schatten1, nullptr);
    set(Control::Schattentext1, nullptr, Schattentext1);
    set(Control::SpeedPaint3, SpeedPaint3, nullptr);
    set(Control::Bildbearbeiten1, nullptr, Bildbearbeiten1);
    set(Control::SpeedEmpfang, SpeedEmpfang, nullptr);
    set(Control::Empfang1, nullptr, Empfang1);
    set(Control::SpeedSenden, SpeedSenden, nullptr);
    set(Control::Senden1, nullptr, Senden1);
    set(Control::SpeedFreerun, SpeedFreerun, nullptr);
    set(Control::Freerun1, nullptr, Freerun1);
    set(Control::SpeedMode1, SpeedMode1, nullptr);
    set(Control::Mode1, nullptr, nullptr, Mode1);
    set(Control::SpeedQrm, SpeedQrm, nullptr);
    set(Control::Qrm1, nullptr, Qrm1);
    set(Control::SpeedShow, SpeedShow, nullptr);
    set(Control::Bringtofront, nullptr, Bringtofront);
    set(Control::Closeall1, nullptr, Closeall1);
    set(Control::Next1, nullptr, Next1);
    set(Control::Blattern1, nullptr, Blattern1);
    set(Control::SpeedButtonBlaettern3, SpeedButtonBlaettern3, nullptr);
    set(Control::Ueberlappend1, nullptr, Ueberlappend1);
    set(Control::Sybole1, nullptr, Sybole1);
}
