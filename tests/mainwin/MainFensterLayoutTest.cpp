// The frame's controls as the operator sees them: tool buttons at their
// positions with their hints, the menus with captions, keys and check marks.
#include "MainFensterFixture.h"

#include "CommandExpectations.h"
#include "core/ColorSwatch.h"

#include <QFrame>
#include <QMenuBar>

#include <functional>
#include <vector>

namespace {

using MainLayout = MainFensterTest;

TEST_F(MainLayout, FrameCaptionAndToolBar)
{
    EXPECT_EQ(main->windowTitle(), QStringLiteral(" Pelmar 3.0 - KT9  by Tolvek electronic"));
    EXPECT_EQ(main->Panel1->height(), 33);
    // Only x and width differ between the buttons; top and height are 4 and 25 for all of them.
    // Neighbours in a group share one pixel column: the button at 40 with width 25 covers 40 to
    // 64, and the next starts at 64. A wider step, such as 4 to 40, separates groups.
    const struct {
        QToolButton* TMainFenster::*button;
        int x, width;
        const char* hint;
        bool latching;
    } buttons[] = {
        {&TMainFenster::SpeedButtonExit1, 4, 25, "Programm beenden  ", false},
        {&TMainFenster::SpeedButtonLaden1, 40, 25, "Bild laden  (Strg+L)", false},
        {&TMainFenster::SpeedButton1, 64, 25, "Bild speichern [Strg + S ]", false},
        {&TMainFenster::SpeedButtonNeu2, 88, 25, "Neu   (Str+N)", false},
        {&TMainFenster::SpeedButton2, 112, 25, "Aus Zwischenablage", false},
        {&TMainFenster::SpeedZwischenablage1, 136, 25, "In Zwischenablage kopieren", false},
        {&TMainFenster::Speedeinfuegen, 160, 25, "Aus Zwischenablage einfügen", false},
        {&TMainFenster::SpeedMode1, 184, 33, "Mode ", false},
        {&TMainFenster::SpeedShow, 216, 25, "Arbeitsfenster in  Vordergrund [F3]", false},
        {&TMainFenster::SpeedEmpfang, 248, 57, "Empfang [F4]", true},
        {&TMainFenster::SpeedSenden, 312, 57, "Senden [F5]", true},
        {&TMainFenster::SpeedQrm, 376, 25, "Qrm [F7]", false},
        {&TMainFenster::SpeedFreerun, 400, 25, "Filter[F8]", true},
        {&TMainFenster::SpeedBildimbildladen, 424, 25, "Bild im Bild laden [F9]", false},
        {&TMainFenster::SpeedBildimBild, 448, 25, "Bild im Bild aus Zwischenablage [F10]", false},
        {&TMainFenster::SpeedText, 472, 25, "Text [F11]", false},
        {&TMainFenster::SpeedButton3, 496, 25, "Font", false},
        {&TMainFenster::Schatten1, 520, 25, "Schattentext [F12]", false},
        {&TMainFenster::SchattenFarbe1, 544, 25, "", false},
        {&TMainFenster::SpeedPaint3, 568, 25, "Bild bearbeiten", false},
        {&TMainFenster::SpeedButtonBlaettern3, 600, 25, "Durchblättern", true},
    };
    // The table holds pointers to members, so one loop can check the buttons of this window. The
    // hint serves as the trace text because the members have no printable name here.
    for (const auto& b : buttons) {
        const QToolButton* button = (*main).*b.button;
        SCOPED_TRACE(b.hint);
        EXPECT_EQ(button->parentWidget(), main->Panel1);
        // The geometry is relative to the parent, which is why the parent is checked first.
        EXPECT_EQ(button->geometry(), QRect(b.x, 4, b.width, 25));
        // Hints are compared to the letter, including trailing blanks and uneven bracket styles.
        // Tidying a hint in the window means changing the table as well.
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(button->isCheckable(), b.latching);
    }
    EXPECT_EQ(main->SpeedMode1->text(), QStringLiteral(" M1"));
    EXPECT_EQ(main->SpeedEmpfang->text(), QStringLiteral("RX"));
    EXPECT_EQ(main->SpeedSenden->text(), QStringLiteral("TX"));
    EXPECT_FALSE(main->SchattenFarbe1->isEnabled());
    // The swatch lies on top of SchattenFarbe1: it covers 547 to 563 across and 8 to 24 down,
    // inside the button's 544 to 568 and 4 to 28. The button's own hint is empty, and the swatch
    // carries one instead.
    EXPECT_EQ(main->Shape1->geometry(), QRect(547, 8, 17, 17));
    EXPECT_EQ(main->Shape1->toolTip(), QStringLiteral("Textschattenfarbe"));
}

TEST_F(MainLayout, MenusWithCaptionsKeysAndCheckMarks)
{
    // The ampersand marks the letter that opens the menu with Alt. It is part of the text, so
    // moving it to another letter fails the test just as a changed word does.
    const QStringList menus = {"&Datei", "&Bearbeiten", "&Option", "&Info", "B&etrieb", "&Mode", "&Fenster"};
    QStringList shown;
    for (QAction* action : main->menuBar()->actions())
        shown << action->text();
    // The lists are compared as a whole, so the order of the menus counts, and an extra or missing
    // menu fails too.
    EXPECT_EQ(shown, menus);

    // An empty key means that the entry must have no shortcut at all. The last field says whether
    // the entry can carry a check mark, not whether it is checked at the moment.
    const struct {
        QAction* TMainFenster::*entry;
        const char* caption;
        QKeySequence key;
        bool check;
    } entries[] = {
        {&TMainFenster::Neu1, "&Neu", QKeySequence(Qt::CTRL | Qt::Key_N), false},
        {&TMainFenster::Bildladen1, "Bild &laden......", QKeySequence(Qt::CTRL | Qt::Key_L), false},
        {&TMainFenster::Billdspeichern1, "Bild &speichern..", QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {&TMainFenster::AusZwischenablage1, "&Aus Zwischenablage ", {}, false},
        {&TMainFenster::Beenden1, "&Beenden", {}, false},
        {&TMainFenster::Kopieren1, "&Kopieren", {}, false},
        {&TMainFenster::Einfegen1, "&Einfügen", {}, false},
        {&TMainFenster::BildimBild1, "&Bild imBild", QKeySequence(Qt::Key_F10), false},
        {&TMainFenster::BildimBildladen1, "Bild im Bild &laden..", QKeySequence(Qt::Key_F9), false},
        {&TMainFenster::Bildbearbeiten1, "Bild &bearbeiten", {}, false},
        {&TMainFenster::Text1, "&Text", QKeySequence(Qt::Key_F11), false},
        {&TMainFenster::Schattentext1, "&Schattentext", QKeySequence(Qt::Key_F12), false},
        {&TMainFenster::FreiBildimBild1, "&Bild im Bild frei skalierbar", {}, true},
        {&TMainFenster::Bildformat4x31, "Bild&format  4x3", {}, true},
        {&TMainFenster::NeuRxein, "&Neues Fenster nach RX ein", {}, true},
        {&TMainFenster::AutoFenster, "Empfangsfenster nach dem Senden", {}, true},
        {&TMainFenster::Multifenster1, "&Multifenster", {}, true},
        {&TMainFenster::Fensterberlappen1, "&Fenster überlappen", {}, true},
        {&TMainFenster::Normal1, "&Normal  341*256", {}, false},
        {&TMainFenster::Milttel1, "&Mittel     512*384", {}, false},
        {&TMainFenster::Gro2, "&Groß       682*512", {}, false},
        {&TMainFenster::Rufzeichen1, "&Rufzeichen", {}, true},
        {&TMainFenster::UeberPelmar1, "&Über Pelmar", {}, false},
        {&TMainFenster::Senden1, "&Senden", QKeySequence(Qt::Key_F5), true},
        {&TMainFenster::Empfang1, "&Empfang", QKeySequence(Qt::Key_F4), true},
        {&TMainFenster::Qrm1, "&Qrm", QKeySequence(Qt::Key_F7), false},
        {&TMainFenster::Freerun1, "&Filter", QKeySequence(Qt::Key_F8), true},
        {&TMainFenster::SStvmode1, "&SSTV - Mode", {}, false},
        {&TMainFenster::Ueberlappend1, "&Überlappend", {}, false},
        {&TMainFenster::Sybole1, "&Sybole anordnen", {}, false},
        {&TMainFenster::Closeall1, "&Alle löschen", {}, false},
        {&TMainFenster::Blattern1, "&Durchblättern", {}, true},
        {&TMainFenster::Next1, "&Nächstes", {}, false},
        {&TMainFenster::Bringtofront, "&Arbeitsfenster", QKeySequence(Qt::Key_F3), false},
    };
    // Entries are looked up by member and not by their place in a menu, so this loop does not
    // notice an entry that moves to another menu.
    for (const auto& e : entries) {
        const QAction* entry = (*main).*e.entry;
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(entry->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(entry->shortcut(), e.key);
        EXPECT_EQ(entry->isCheckable(), e.check);
    }
    // This one is a submenu, so its caption is a title and it does not fit into the table of
    // actions above.
    EXPECT_EQ(main->Fenstergre1->title(), QString::fromUtf8("Fenster&größe"));
    // No tool button carries a key of its own: each key belongs to its entry.
    for (QToolButton* button : main->Panel1->findChildren<QToolButton*>())
        EXPECT_TRUE(button->shortcut().isEmpty());
}

TEST_F(MainLayout, KeysWorkOnlyWhileTheirEntryIsEnabled)
{
    IdleWindows(1);
    main->activateWindow();
    // Qt matches shortcuts only for the active window, and activation may arrive later through the
    // window system. Keys sent before that could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(WindowCount(), 2);
    // The same key is sent again with only the entry disabled, so a count that stays at 2 shows
    // that the entry's state governs the key.
    main->Neu1->setEnabled(false);
    QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(WindowCount(), 2);
    // From a picture window with the focus.
    main->Neu1->setEnabled(true);
    // The key now goes to a widget inside a picture window, and the frame's menu entry must still
    // receive it. The count goes from 2 to 3.
    Window(0)->PaintBox1->setFocus();
    QTest::keyClick(Window(0)->PaintBox1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(WindowCount(), 3);
}

TEST_F(MainLayout, SwitchesForPictureWindowsAndEditsTouchOnlyTheirControls)
{
    using E = EditCommandControls::Command;
    // Each case names one switch and the complete set of controls it may change. A control added
    // to a switch in the window has to be added here as well.
    const struct {
        const char* name;
        std::function<void(TMainFenster&, bool)> call;
        std::vector<Control> controls;
    } cases[] = {
        {"text commands", [](TMainFenster& m, bool on) { m.SetTextCommandsEnabled(on); },
            {Control::SpeedText, Control::Text1, Control::Schatten1, Control::Schattentext1}},
        {"qrm commands", [](TMainFenster& m, bool on) { m.SetQrmCommandsEnabled(on); },
            {Control::SpeedQrm, Control::Qrm1}},
        {"close all", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::CloseAll, on); }, {Control::Closeall1}},
        {"save", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::Save, on); },
            {Control::SpeedButton1, Control::Billdspeichern1}},
        {"copy", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::Copy, on); },
            {Control::SpeedZwischenablage1, Control::Kopieren1}},
        {"paste", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::Paste, on); },
            {Control::Speedeinfuegen, Control::Einfegen1}},
        {"inset", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::Inset, on); },
            {Control::SpeedBildimBild, Control::BildimBild1}},
        {"inset load", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::InsetLoad, on); },
            {Control::SpeedBildimbildladen, Control::BildimBildladen1}},
        {"edit", [](TMainFenster& m, bool on) { m.SetEditCommandEnabled(E::Edit, on); },
            {Control::SpeedPaint3, Control::Bildbearbeiten1}},
    };
    // Each of the nine switches is tried in both directions, which makes 18 runs.
    for (const auto& c : cases)
        for (bool on : {false, true}) {
            SCOPED_TRACE(c.name);
            // Every control starts in the state opposite to the one requested. A listed control
            // that the switch misses keeps the wrong state and shows up in the comparison.
            main->WriteControlStates(AllStates(!on, false));
            // The expectation starts from what the window reports after the write, and then only
            // the listed controls are changed. For "save" switched on, SpeedButton1 and
            // Billdspeichern1 become enabled and the rest stay disabled.
            ControlStates expected = main->ReadControlStates();
            for (Control control : c.controls)
                expected[control].enabled = on;
            c.call(*main, on);
            // Comparing the full set of states also catches a switch that touches a control
            // outside its list.
            EXPECT_EQ(main->ReadControlStates(), expected);
        }
    // Everything is disabled first, so an entry found enabled below can only have been enabled by
    // the call under test.
    main->WriteControlStates(AllStates(false, false));
    main->EnableWindowCommands();
    for (QAction* entry :
        {main->Closeall1, main->Bringtofront, main->Next1, main->Blattern1, main->Ueberlappend1, main->Sybole1})
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    EXPECT_TRUE(main->SpeedButtonBlaettern3->isEnabled());
    // Its menu entry Bringtofront is enabled by the same call, so the button and its entry differ
    // here on purpose of the check.
    EXPECT_FALSE(main->SpeedShow->isEnabled()) << "the working window button is not among them";
}

TEST_F(MainLayout, WindowMenuListsThePictureWindows)
{
    IdleWindows(2);
    // The list is built when the menu is about to show. Sending the signal by hand triggers that
    // without opening a popup, which would need to be closed again.
    emit main->Window1->aboutToShow();
    // The menu also holds fixed entries such as the one for overlapping. Only texts with the
    // picture windows' title part are collected.
    QStringList listed;
    for (QAction* action : main->Window1->actions())
        if (action->text().startsWith('&') && action->text().contains(QStringLiteral("Bild #")))
            listed << action->text();
    // The number follows the creation order and doubles as the access key: the first window
    // created is listed as "&1 " plus its title, the second as "&2 " plus its title.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 ") + Window(0)->windowTitle(),
                          QStringLiteral("&2 ") + Window(1)->windowTitle()}));
    emit main->Window1->aboutToShow();  // rebuilt, not appended
    // Two windows must still give two entries. Had the second signal appended to the first list,
    // the count would be 4.
    int count = 0;
    for (QAction* action : main->Window1->actions())
        count += action->text().contains(QStringLiteral("Bild #")) ? 1 : 0;
    EXPECT_EQ(count, 2);
}

}  // namespace

namespace {

TEST_F(MainLayout, DisabledCaptionButtonsShowTheStylesDisabledText)
{
    // These three buttons have coloured captions. A palette colour set without naming a group
    // applies to the disabled group too, and then a disabled button would keep its bright caption.
    const struct {
        QToolButton* TMainFenster::*button;
        QColor caption;
    } cases[] = {{&TMainFenster::SpeedEmpfang, Qt::darkGreen}, {&TMainFenster::SpeedSenden, Qt::red},
        {&TMainFenster::SpeedMode1, Qt::red}};
    // The reference is the application's palette and not a fixed colour, so the test holds under
    // whatever style it runs with.
    const QColor disabledText = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (const auto& c : cases) {
        QToolButton* button = main.get()->*c.button;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText), c.caption);
        EXPECT_EQ(button->palette().color(QPalette::Inactive, QPalette::ButtonText), c.caption);
        EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText), disabledText);
        // As drawn: no pixel of the caption colour on the disabled button.
        button->setEnabled(false);
        // The palette alone does not prove what is painted, so the button is rendered into an
        // image while it is disabled and its pixels are searched.
        const QImage drawn = button->grab().toImage();
        button->setEnabled(true);
        // Only exact matches count. Edge pixels blended with the background differ from the pure
        // caption colour and are not seen by this check.
        int captionPixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                captionPixels += drawn.pixelColor(x, y) == c.caption ? 1 : 0;
        EXPECT_EQ(captionPixels, 0);
    }
}

}  // namespace
