// The tool bar and the menu bar of the main window, built from one table with
// a row per command.
#include "mainwin/MainFenster.h"

#include "core/ColorSwatch.h"
#include "core/Globals.h"
#include "core/Glyphs.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

using M = TMainFenster;
// What a command does, given the control it came from.
using Handler = void (*)(M& window, QObject* sender);

// Turns the Menus and Commands tables into live controls. BuildControls walks the command rows,
// creates each button and entry, stores them in the window's fields and in controls_, and connects
// them to the row's handler. Menus come into being when the first row asks for them, so row order
// decides the layout. FillWindowMenu works later, each time the window menu opens, and replaces
// the list of open pictures at its end.
constexpr int ButtonTop = 4;
constexpr int ButtonSize = 25;

// Describes one tool button. The rows fill it by position, so a new field belongs at the end with
// a default, or each row has to be adapted.
struct ToolButtonSetup {
    // A pointer to member, not a widget: the table is constant and shared, and BuildControls
    // applies the pointer to the window being built.
    QToolButton* M::*member;
    // Left empty, the button gets no place in controls_, and the snapshot of the enabling rules
    // neither reads nor writes it. The exit button is such a case.
    std::optional<Control> control;  // switched by the enabling rules
    int x;
    int width;
    const char* hint;
    std::optional<Glyph> glyph;  // else the caption
    const char* caption = "";
    Qt::GlobalColor captionColor = Qt::black;
    // Makes the button checkable, so that it stays down. TurnsOn depends on this for RX, TX and
    // the filter, because it reads the pressed state.
    bool latching = false;
};

// Describes one menu entry, also filled by position; that is why some rows write {} for the key
// just to reach checkable or separatorBefore.
struct MenuEntrySetup {
    // Names the menu by its field. The menu may not exist yet when the row is reached; menuOf then
    // creates it.
    QMenu* M::*menu;
    QAction* M::*member;
    std::optional<Control> control;
    const char* caption;
    QKeyCombination key = {};  // Qt::Key_unknown: none
    // For a checkable entry the click handler restores the old mark before the command runs, so
    // the command itself has to set the new one.
    bool checkable = false;
    bool separatorBefore = false;
};

// One operator command: its tool button, its menu entry (either may be
// missing) and what it does. The button and the entry stay two controls, as
// the enabling rules switch them one by one.
struct CommandRow {
    std::optional<ToolButtonSetup> button;
    std::optional<MenuEntrySetup> entry;
    // May be null only in a row without an entry, as for SchattenFarbe1: the button code tests it
    // before connecting, the entry code calls it unconditionally.
    Handler handler;
};

// The menus; each is made where its first entry is, so the menu bar follows
// the order of the command rows and a sub-menu sits between the entries
// around it.
struct MenuSetup {
    QMenu* M::*member;
    // The parent must already exist when the sub-menu is made, because menuOf uses its field
    // directly. Fenstergre1 meets this, as rows for Option1 come before its first entry.
    QMenu* M::*parent;  // null: the menu bar
    const char* caption;
    // Mode1 is switched through this value. Its entry SStvmode1 has no control of its own, so it
    // is reachable just when the menu is.
    std::optional<Control> control;  // a menu switched as a whole
};

// clang-format off
const MenuSetup Menus[] = {
    {&M::Datei1, nullptr, "&Datei", {}},
    {&M::Bearbeiten1, nullptr, "&Bearbeiten", {}},
    {&M::Option1, nullptr, "&Option", {}},
    {&M::Fenstergre1, &M::Option1, "Fenster&größe", {}},
    {&M::Info1, nullptr, "&Info", {}},
    {&M::Betrieb1, nullptr, "B&etrieb", {}},
    {&M::Mode1, nullptr, "&Mode", Control::Mode1},
    {&M::Window1, nullptr, "&Fenster", {}},
};
// clang-format on

// In menu order; rows without an entry (tool buttons of their own) at the end.
// clang-format off
const CommandRow Commands[] = {
    {ToolButtonSetup{&M::SpeedButtonNeu2, {}, 88, 25, "Neu   (Str+N)", Glyph::New},
     MenuEntrySetup{&M::Datei1, &M::Neu1, {}, "&Neu", Qt::CTRL | Qt::Key_N},
     [](M& w, QObject*) { w.Neu1Click(); }},
    {ToolButtonSetup{&M::SpeedButtonLaden1, {}, 40, 25, "Bild laden  (Strg+L)", Glyph::Load},
     MenuEntrySetup{&M::Datei1, &M::Bildladen1, {}, "Bild &laden......", Qt::CTRL | Qt::Key_L},
     [](M& w, QObject*) { w.Bildladen1Click(); }},
    {ToolButtonSetup{&M::SpeedButton1, Control::SpeedButton1, 64, 25, "Bild speichern [Strg + S ]", Glyph::Save},
     MenuEntrySetup{&M::Datei1, &M::Billdspeichern1, Control::Billdspeichern1, "Bild &speichern..", Qt::CTRL | Qt::Key_S},
     [](M& w, QObject*) { w.Billdspeichern1Click(); }},
    {ToolButtonSetup{&M::SpeedButton2, Control::SpeedButton2, 112, 25, "Aus Zwischenablage", Glyph::FromClipboard},
     MenuEntrySetup{&M::Datei1, &M::AusZwischenablage1, Control::AusZwischenablage1, "&Aus Zwischenablage "},
     [](M& w, QObject*) { w.SpeedButton2Click(); }},
    {ToolButtonSetup{&M::SpeedButtonExit1, {}, 4, 25, "Programm beenden  ", Glyph::Exit},
     MenuEntrySetup{&M::Datei1, &M::Beenden1, {}, "&Beenden", {}, false, true},
     [](M& w, QObject*) { w.Beenden1Click(); }},

    {ToolButtonSetup{&M::SpeedZwischenablage1, Control::SpeedZwischenablage1, 136, 25, "In Zwischenablage kopieren", Glyph::Copy},
     MenuEntrySetup{&M::Bearbeiten1, &M::Kopieren1, Control::Kopieren1, "&Kopieren"},
     [](M& w, QObject*) { w.SpeedZwischenablage1Click(); }},
    {ToolButtonSetup{&M::Speedeinfuegen, Control::Speedeinfuegen, 160, 25, "Aus Zwischenablage einfügen", Glyph::Paste},
     MenuEntrySetup{&M::Bearbeiten1, &M::Einfegen1, Control::Einfegen1, "&Einfügen"},
     [](M& w, QObject*) { w.SpeedeinfuegenClick(); }},
    {ToolButtonSetup{&M::SpeedBildimBild, Control::SpeedBildimBild, 448, 25, "Bild im Bild aus Zwischenablage [F10]", Glyph::Inset},
     MenuEntrySetup{&M::Bearbeiten1, &M::BildimBild1, Control::BildimBild1, "&Bild imBild", Qt::Key_F10, false, true},
     [](M& w, QObject*) { w.SpeedBildimBildClick(); }},
    {ToolButtonSetup{&M::SpeedBildimbildladen, Control::SpeedBildimbildladen, 424, 25, "Bild im Bild laden [F9]", Glyph::InsetLoad},
     MenuEntrySetup{&M::Bearbeiten1, &M::BildimBildladen1, Control::BildimBildladen1, "Bild im Bild &laden..", Qt::Key_F9},
     [](M& w, QObject*) { w.SpeedBildimbildladenClick(); }},
    {ToolButtonSetup{&M::SpeedPaint3, Control::SpeedPaint3, 568, 25, "Bild bearbeiten", Glyph::Paint},
     MenuEntrySetup{&M::Bearbeiten1, &M::Bildbearbeiten1, Control::Bildbearbeiten1, "Bild &bearbeiten"},
     [](M& w, QObject*) { w.SpeedPaint3Click(); }},
    {ToolButtonSetup{&M::SpeedText, Control::SpeedText, 472, 25, "Text [F11]", Glyph::Text},
     MenuEntrySetup{&M::Bearbeiten1, &M::Text1, Control::Text1, "&Text", Qt::Key_F11, false, true},
     [](M& w, QObject* sender) { w.SpeedTextClick(sender); }},
    {ToolButtonSetup{&M::Schatten1, Control::Schatten1, 520, 25, "Schattentext [F12]", Glyph::ShadowText},
     MenuEntrySetup{&M::Bearbeiten1, &M::Schattentext1, Control::Schattentext1, "&Schattentext", Qt::Key_F12},
     [](M& w, QObject* sender) { w.SpeedTextClick(sender); }},

    {{}, MenuEntrySetup{&M::Option1, &M::FreiBildimBild1, {}, "&Bild im Bild frei skalierbar", {}, true},
     [](M& w, QObject*) { w.ToggleOption(w.FreiBildimBild1, FreeInsetScaling); }},
    {{}, MenuEntrySetup{&M::Option1, &M::Bildformat4x31, {}, "Bild&format  4x3", {}, true, true},
     [](M& w, QObject*) { w.ToggleOption(w.Bildformat4x31, Format4x3); }},
    {{}, MenuEntrySetup{&M::Option1, &M::NeuRxein, {}, "&Neues Fenster nach RX ein", {}, true},
     [](M& w, QObject*) { w.ToggleOption(w.NeuRxein, NewWindowPerReceive); }},
    {{}, MenuEntrySetup{&M::Option1, &M::AutoFenster, {}, "Empfangsfenster nach dem Senden", {}, true},
     [](M& w, QObject*) { w.ToggleOption(w.AutoFenster, ReceiveAfterTransmit); }},
    {{}, MenuEntrySetup{&M::Option1, &M::Multifenster1, {}, "&Multifenster", {}, true},
     [](M& w, QObject*) { w.ToggleOption(w.Multifenster1, MultiWindow); }},
    {{}, MenuEntrySetup{&M::Option1, &M::Fensterberlappen1, {}, "&Fenster überlappen", {}, true},
     [](M& w, QObject*) { w.ToggleOption(w.Fensterberlappen1, OverlapWindows); }},
    {{}, MenuEntrySetup{&M::Fenstergre1, &M::Normal1, {}, "&Normal  341*256"},
     [](M& w, QObject*) { w.Normal1Click(); }},
    {{}, MenuEntrySetup{&M::Fenstergre1, &M::Milttel1, {}, "&Mittel     512*384"},
     [](M& w, QObject*) { w.Milttel1Click(); }},
    {{}, MenuEntrySetup{&M::Fenstergre1, &M::Gro2, {}, "&Groß       682*512"},
     [](M& w, QObject*) { w.Gro2Click(); }},
    {{}, MenuEntrySetup{&M::Option1, &M::Rufzeichen1, {}, "&Rufzeichen", {}, true, true},
     [](M& w, QObject*) { w.ToggleOption(w.Rufzeichen1, StampCallSign); }},

    {{}, MenuEntrySetup{&M::Info1, &M::UeberPelmar1, {}, "&Über Pelmar"},
     [](M& w, QObject*) { w.UeberPelmar1Click(); }},

    {ToolButtonSetup{&M::SpeedSenden, Control::SpeedSenden, 312, 57, "Senden [F5]", {}, "TX", Qt::red, true},
     MenuEntrySetup{&M::Betrieb1, &M::Senden1, Control::Senden1, "&Senden", Qt::Key_F5, true},
     [](M& w, QObject* sender) { w.SpeedSendenClick(sender); }},
    {ToolButtonSetup{&M::SpeedEmpfang, Control::SpeedEmpfang, 248, 57, "Empfang [F4]", {}, "RX", Qt::darkGreen, true},
     MenuEntrySetup{&M::Betrieb1, &M::Empfang1, Control::Empfang1, "&Empfang", Qt::Key_F4, true},
     [](M& w, QObject* sender) { w.SpeedEmpfangClick(sender); }},
    {ToolButtonSetup{&M::SpeedQrm, Control::SpeedQrm, 376, 25, "Qrm [F7]", Glyph::Qrm},
     MenuEntrySetup{&M::Betrieb1, &M::Qrm1, Control::Qrm1, "&Qrm", Qt::Key_F7, false, true},
     [](M& w, QObject*) { w.SpeedQrmClick(); }},
    {ToolButtonSetup{&M::SpeedFreerun, Control::SpeedFreerun, 400, 25, "Filter[F8]", Glyph::Filter, "", Qt::black, true},
     MenuEntrySetup{&M::Betrieb1, &M::Freerun1, Control::Freerun1, "&Filter", Qt::Key_F8, true},
     [](M& w, QObject* sender) { w.SpeedFreerunClick(sender); }},

    {ToolButtonSetup{&M::SpeedMode1, Control::SpeedMode1, 184, 33, "Mode ", {}, " M1", Qt::red},
     MenuEntrySetup{&M::Mode1, &M::SStvmode1, {}, "&SSTV - Mode"},
     [](M& w, QObject*) { w.SStvmode1Click(); }},

    {{}, MenuEntrySetup{&M::Window1, &M::Ueberlappend1, Control::Ueberlappend1, "&Überlappend"},
     [](M& w, QObject*) { w.Ueberlappend1Click(); }},
    {{}, MenuEntrySetup{&M::Window1, &M::Sybole1, Control::Sybole1, "&Sybole anordnen"},
     [](M& w, QObject*) { w.Sybole1Click(); }},
    {{}, MenuEntrySetup{&M::Window1, &M::Closeall1, Control::Closeall1, "&Alle löschen"},
     [](M& w, QObject*) { w.Closeall1Click(); }},
    {ToolButtonSetup{&M::SpeedButtonBlaettern3, Control::SpeedButtonBlaettern3, 600, 25, "Durchblättern", Glyph::Browse, "", Qt::black, true},
     MenuEntrySetup{&M::Window1, &M::Blattern1, Control::Blattern1, "&Durchblättern", {}, true, true},
     [](M& w, QObject*) { w.Blattern1Click(); }},
    {{}, MenuEntrySetup{&M::Window1, &M::Next1, Control::Next1, "&Nächstes"},
     [](M& w, QObject*) { w.Next1Click(); }},
    {ToolButtonSetup{&M::SpeedShow, Control::SpeedShow, 216, 25, "Arbeitsfenster in  Vordergrund [F3]", Glyph::Show},
     MenuEntrySetup{&M::Window1, &M::Bringtofront, Control::Bringtofront, "&Arbeitsfenster", Qt::Key_F3, false, true},
     [](M& w, QObject*) { w.BringToFrontClick(); }},

    {ToolButtonSetup{&M::SpeedButton3, {}, 496, 25, "Font", Glyph::Font}, {},
     [](M& w, QObject*) { w.SpeedButton3Click(); }},
    {ToolButtonSetup{&M::SchattenFarbe1, {}, 544, 25, "", {}}, {}, nullptr},
};
// clang-format on

QToolButton* MakeButton(QWidget* parent, const ToolButtonSetup& setup)
{
    auto* button = new QToolButton(parent);
    // Positions are fixed pixels inside the panel. Neighbours may share an edge: the button at 40
    // is 25 wide and ends at 65, while the next one starts at 64.
    button->setGeometry(setup.x, ButtonTop, setup.width, ButtonSize);
    button->setToolTip(QString::fromUtf8(setup.hint));
    button->setAutoRaise(false);
    // Without a focus policy a click leaves the keyboard focus where it was, for example in a
    // picture window.
    button->setFocusPolicy(Qt::NoFocus);
    // Either an icon or a caption is shown, not both. SchattenFarbe1 has no glyph and an empty
    // caption, so it is a blank face for the colour swatch.
    if (setup.glyph) {
        button->setIcon(GlyphIcon(*setup.glyph));
        button->setIconSize(QSize(20, 20));
    } else {
        button->setText(QString::fromUtf8(setup.caption));
        // Coloured while it can be pressed; disabled it greys out as the style does.
        QPalette palette = button->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ButtonText, setup.captionColor);
        button->setPalette(palette);
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    // Whether the button is checkable also matters to WriteControlStates, which restores the
    // pressed state of checkable buttons alone.
    button->setCheckable(setup.latching);
    return button;
}

QAction* MakeEntry(QMenu* menu, const MenuEntrySetup& setup)
{
    // The separator has to be added first, since both calls append to the end of the menu.
    if (setup.separatorBefore)
        menu->addSeparator();
    QAction* action = menu->addAction(QString::fromUtf8(setup.caption));
    // A default QKeyCombination holds Qt::Key_unknown. The test keeps such entries free of a
    // meaningless shortcut.
    if (setup.key.key() != Qt::Key_unknown)
        action->setShortcut(QKeySequence(setup.key));
    action->setCheckable(setup.checkable);
    return action;
}

}  // namespace

// Builds the tool bar, the menus and the control map from the command rows,
// and connects each control to its command.
void TMainFenster::BuildControls()
{
    QMenuBar* bar = menuBar();
    // Gives the menu behind a field and creates it on first use. A null field means not made yet,
    // so this relies on the null initial values in the class.
    auto menuOf = [this, bar](QMenu* M::*member) {
        QMenu*& menu = this->*member;
        if (!menu) {
            // The search result is used without comparing it to the end, so each menu named in a
            // command row needs its line in Menus.
            const MenuSetup& setup = *std::find_if(
                std::begin(Menus), std::end(Menus), [member](const MenuSetup& m) { return m.member == member; });
            const QString caption = QString::fromUtf8(setup.caption);
            menu = setup.parent ? (this->*setup.parent)->addMenu(caption) : bar->addMenu(caption);
        }
        return menu;
    };
    // Entries are appended in row order. Moving a row therefore moves its entry and, if it was the
    // first of its menu, perhaps the menu too.
    for (const CommandRow& row : Commands) {
        if (row.button) {
            QToolButton* button = MakeButton(Panel1, *row.button);
            this->*row.button->member = button;
            // Button and entry of one command have separate Control values, for example
            // SpeedButton1 and Billdspeichern1, so each gets its own slot and can be switched
            // alone.
            if (row.button->control)
                controls_[static_cast<std::size_t>(*row.button->control)].button = button;
            // The button passes itself as the sender. SpeedTextClick needs this to tell plain from
            // shadow text, and TurnsOn to choose which mark to read.
            if (const Handler handler = row.handler)
                connect(button, &QToolButton::clicked, this, [this, button, handler] { handler(*this, button); });
        }
        if (row.entry) {
            QAction* entry = MakeEntry(menuOf(row.entry->menu), *row.entry);
            this->*row.entry->member = entry;
            if (row.entry->control)
                controls_[static_cast<std::size_t>(*row.entry->control)].entry = entry;
            // A checkable entry has already flipped its check mark when it
            // fires; the commands decide by the mark it had before the click.
            connect(entry, &QAction::triggered, this, [this, entry, handler = row.handler](bool checked) {
                // Example: the mark is off, the click turns it on and checked arrives as true;
                // setChecked(false) restores it, and the command sees the state before the click.
                // setChecked does not emit triggered, so there is no loop.
                if (entry->isCheckable())
                    entry->setChecked(!checked);
                handler(*this, entry);
            });
        }
    }
    // Runs after the rows because the menu fields are filled there; earlier, Mode1 would still be
    // null.
    for (const MenuSetup& setup : Menus) {
        if (setup.control)
            controls_[static_cast<std::size_t>(*setup.control)].menu = this->*setup.member;
    }
    // Sets just the marks. ToggleOption is not called, so the option variables behind them are not
    // changed here.
    Multifenster1->setChecked(true);
    Fensterberlappen1->setChecked(true);
    Rufzeichen1->setChecked(true);
    SpeedQrm->setEnabled(false);
    // This button has no Control value, so the enabling rules cannot switch it on again. It serves
    // as a frame, and the swatch on top takes the clicks.
    SchattenFarbe1->setEnabled(false);

    // The swatch is a child of the panel, not of the disabled button, since a disabled parent
    // would disable it as well.
    Shape1 = new ColorSwatch(Panel1, 2, Qt::yellow);
    // Lies inside SchattenFarbe1: 547 to 564 across within 544 to 569, and 8 to 25 down within 4
    // to 29.
    Shape1->setGeometry(547, 8, 17, 17);
    Shape1->setToolTip(QStringLiteral("Textschattenfarbe"));
    // Keeps the swatch above its sibling button, which covers the same spot.
    Shape1->raise();
    connect(Shape1, &ColorSwatch::Released, this, &TMainFenster::Shape1MouseUp);
    // Rebuilding the list at each opening keeps titles and the active mark current without
    // tracking windows in between.
    connect(Window1, &QMenu::aboutToShow, this, &TMainFenster::FillWindowMenu);
}

// The window menu lists the open picture windows below its own entries, as
// the window system does for an MDI frame.
void TMainFenster::FillWindowMenu()
{
    // Removes only what the previous call added, so the fixed entries from the command rows stay.
    // deleteLater keeps each action alive until control is back in the event loop.
    for (QAction* entry : windowListEntries_) {
        Window1->removeAction(entry);
        entry->deleteLater();
    }
    // Cleared before the early return below; otherwise, with no window left, the list would keep
    // pointers to deleted actions for the next opening.
    windowListEntries_.clear();
    // Creation order keeps the numbering independent of which window is in front. Closing an
    // earlier window moves the later ones up by one.
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    // The separator is recorded as well, so it goes away with the list. Two open windows give
    // three recorded actions.
    windowListEntries_.append(Window1->addSeparator());
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        // The ampersand makes the number's first digit the access key. The title is inserted last,
        // so a percent sign in it is not taken for a placeholder.
        QAction* entry = Window1->addAction(QStringLiteral("&%1 %2").arg(number++).arg(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == MdiArea->activeSubWindow());
        // The guarded pointer turns null if the window is destroyed while the entry still exists,
        // and the click then does nothing. The mark flipped by the click needs no care, as the
        // next opening builds new entries.
        connect(entry, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (window)
                MdiArea->setActiveSubWindow(window);
        });
        windowListEntries_.append(entry);
    }
}
