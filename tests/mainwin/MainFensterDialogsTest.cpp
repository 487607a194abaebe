// Commands that open a dialog or move whole pictures: the start-up dialog at
// the first paint, the load dialog, the clipboard commands, save, the
// editor, the mode dialog and the About box.
#include "MainFensterFixture.h"

#include "core/ModeDialog.h"
#include "editor/Editor.h"
#include "editor/Vorschau.h"
#include "mainwin/AboutBox.h"
#include "mainwin/Setup1.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Acts on the modal dialog once its own event loop runs.
void WhenModal(std::function<void(QWidget&)> act)
{
    // A zero timer fires only when an event loop next runs. The command under test blocks in the
    // dialog's loop, so this must be called before that command.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A fatal assertion in the lambda leaves only the lambda. It keeps act from getting a null
        // widget, while the calling test runs on with the failure recorded.
        ASSERT_NE(dialog, nullptr) << "no modal dialog is shown";
        act(*dialog);
    });
}

QImage Filled(const QColor& colour, QSize size = {PictureWidth, PictureHeight})
{
    // RGB32 pixels read back with full alpha, so pixel() can be compared directly with
    // QColor::rgb().
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The inherited SetUp has already started a main window without a start-up dialog. Tests that need
// the dialog replace that window through StartWithSetup; the others use it as it is.
class DialogCommands : public MainFensterTest {
public:
    // A main window whose first paint runs a real start-up dialog.
    void StartWithSetup(std::function<void(TSetup1&)> operate)
    {
        // The old window goes before the globals are reset, as in StartMain. Unlike there, no
        // memory link is installed, so a port opened now comes from the factory in MainwinTest and
        // fills lastRecord.
        main.reset();
        ResetSettingsAndState();
        taken = 0;
        main = std::make_unique<TMainFenster>();
        main->ExitProgram = [this](int code) { exitCodes.push_back(code); };
        // The dialog has to be in place before the first paint is processed, because that paint
        // opens it.
        main->SetupDialog = new TSetup1(main.get());
        main->show();  // queues the first paint, which opens the dialog
        WhenModal([operate](QWidget& dialog) { operate(*qobject_cast<TSetup1*>(&dialog)); });
        // The dialog runs its own loop inside this call, so it returns only after operate has
        // closed the dialog. The tests can then check the result at once.
        QCoreApplication::processEvents();
    }
};

TEST_F(DialogCommands, StartUpDialogConfirmedStartsReceiving)
{
    StartWithSetup([](TSetup1& setup) {
        setup.Rufzeichen->setText(QStringLiteral("DL1ABC"));
        setup.BitBtn1->click();
    });
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_TRUE(main->Started);
    EXPECT_EQ(main->SetupDialog, nullptr) << "the dialog is gone after it closed";
    EXPECT_EQ(CallSign, QStringLiteral("DL1ABC"));
    EXPECT_TRUE(SettingsWritten());
    // The record is set when the factory makes a port, so a null here means that none was opened.
    // The next check dereferences it.
    ASSERT_TRUE(lastRecord);
    EXPECT_TRUE(lastRecord->endsWith(QByteArray("\xFF\x02\xFF\x01", 4))) << "init, then the first reception";
    EXPECT_EQ(ReceiveWindow.data(), Window(0));
}

TEST_F(DialogCommands, AbbruchEndsTheProgramWithCodeOneBeforeAnyReception)
{
    StartWithSetup([](TSetup1& setup) { setup.BitBtn2->click(); });
    // Comparing the whole vector also catches a second exit call, not just a wrong code.
    EXPECT_EQ(exitCodes, std::vector<int>{1});
    EXPECT_FALSE(main->Started);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_FALSE(ConverterLinkOpen());
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(DialogCommands, LoadOpensTheChosenPictureInANewWindow)
{
    const QString folder = startDir.path();
    // BMP stores the colours without loss, so the loaded pixel can be compared exactly.
    ASSERT_TRUE(Filled(Qt::red).save(folder + QStringLiteral("/rot.bmp"), "BMP"));
    IdleWindows(1);
    const struct {
        const char* name;
        std::function<void(TVorschau2&)> operate;
        bool opens;
    } cases[] = {
        {"OK with a file",
            [](TVorschau2& d) {
                d.ClickFile(QStringLiteral("rot.bmp"));
                d.BitBtn1Click();
            },
            true},
        {"double click on the preview",
            [](TVorschau2& d) {
                d.ClickFile(QStringLiteral("rot.bmp"));
                d.Image1DblClick();
            },
            true},
        {"Cancel",
            [](TVorschau2& d) {
                d.ClickFile(QStringLiteral("rot.bmp"));
                d.BitBtn2Click();
            },
            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The windows of earlier cases stay open, so each case counts from its own start: 1 to 2
        // for OK, 2 to 3 for the double click, and 3 stays 3 for Cancel.
        const int before = WindowCount();
        // The case can be captured by reference because the lambda runs inside the click below,
        // while the loop variable still lives.
        WhenModal([&c, folder](QWidget& dialog) {
            auto& load = *qobject_cast<TVorschau2*>(&dialog);
            load.SetDirectory(folder);
            c.operate(load);
        });
        main->SpeedButtonLaden1->click();
        ASSERT_EQ(WindowCount(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(ActivePictureWindow->Picture.pixel(170, 128), QColor(Qt::red).rgb());
            // Window() counts in creation order, so the last index is the newest window, which
            // must also have become the active one.
            EXPECT_EQ(ActivePictureWindow.data(), Window(WindowCount() - 1));
        }
    }
}

TEST_F(DialogCommands, LoadWithNoFileSelectedOpensNothing)
{
    IdleWindows(1);
    const QString empty = startDir.filePath(QStringLiteral("leer"));
    ASSERT_TRUE(QDir().mkpath(empty));
    WhenModal([this, empty](QWidget& dialog) {
        auto& load = *qobject_cast<TVorschau2*>(&dialog);
        load.SetDirectory(empty);
        // Clearing the recorder right before OK means that only messages caused by the click
        // itself can fail the last check.
        dialogs.shown.clear();
        load.BitBtn1Click();
    });
    main->Bildladen1->trigger();
    EXPECT_TRUE(PictureFileName.isEmpty());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(dialogs.shown.empty()) << "no read is tried";
}

TEST_F(DialogCommands, ClipboardCommandsMoveWholePictures)
{
    IdleWindows(1);
    QGuiApplication::clipboard()->setImage(Filled(Qt::blue));
    main->SpeedButton2->click();  // Aus Zwischenablage: a new window
    ASSERT_EQ(WindowCount(), 2);
    // Kept as a pointer because activating window 0 next changes ActivePictureWindow.
    TScanDraw* fromClipboard = ActivePictureWindow;
    EXPECT_EQ(fromClipboard->Picture.pixel(10, 10), QColor(Qt::blue).rgb());

    Activate(Window(0));
    main->Speedeinfuegen->click();  // Einfügen into the active window
    EXPECT_EQ(Window(0)->Picture.pixel(10, 10), QColor(Qt::blue).rgb());

    // Both windows are blue by now. A new colour in just one of them shows that the copy comes
    // from the active window and is not the old clipboard content.
    fromClipboard->Picture.fill(Qt::yellow);
    Activate(fromClipboard);
    main->Kopieren1->trigger();  // Kopieren from the active window
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32).pixel(10, 10), QColor(Qt::yellow).rgb());
}

TEST_F(DialogCommands, SaveGoesToTheActiveWindow)
{
    IdleWindows(2);
    // IdleWindows leaves the last window active, so choosing the first one tells the active window
    // from the newest.
    Activate(Window(0));
    Window(0)->Picture.fill(Qt::green);
    const QString path = startDir.filePath(QStringLiteral("gruen.bmp"));
    dialogs.saveAnswers = {path};
    main->Billdspeichern1->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const QImage saved(path, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.pixel(5, 5), QColor(Qt::green).rgb());
}

TEST_F(DialogCommands, EditCommandOpensTheEditorOnTheActiveWindow)
{
    IdleWindows(2);
    Activate(Window(0));
    bool shown = false;
    WhenModal([&shown](QWidget& dialog) {
        shown = qobject_cast<TForm1*>(&dialog) != nullptr;
        // Without the reject the dialog's loop would not end and the click below would not return.
        static_cast<QDialog&>(dialog).reject();
    });
    main->SpeedPaint3->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(EditedPictureWindow.data(), Window(0));
}

TEST_F(DialogCommands, ClipboardChangesReachTheEditorOnceItWasOpened)
{
    IdleWindows(1);
    CreateForm1(nullptr);
    ASSERT_EQ(EditorWindow.data(), nullptr) << "never opened in this run";
    // Enabled by hand, so that a clipboard message reaching the form too early would show as a
    // disabled button.
    Form1->SpeedButton1->setEnabled(true);
    SetClipboardText();
    EXPECT_TRUE(Form1->SpeedButton1->isEnabled()) << "no message 1239 before the first opening";

    WhenModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    main->Bildbearbeiten1->trigger();
    // The pointer is set by the opening and stays set after the dialog has closed, so the
    // clipboard changes below still reach the form.
    ASSERT_EQ(EditorWindow.data(), Form1.data());
    SetClipboardPicture();
    EXPECT_TRUE(Form1->SpeedButton1->isEnabled());
    SetClipboardText();
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled()) << "the editor's paste follows the clipboard";
}

TEST_F(DialogCommands, ModeButtonShowsTheModeDialog)
{
    TForm3 mode(main.get());
    main->ModeDialog = &mode;
    WhenModal([](QWidget& dialog) { qobject_cast<TForm3*>(&dialog)->button("SpeedM2")->click(); });
    main->SpeedMode1->click();
    EXPECT_EQ(ModeId, 2);
    EXPECT_EQ(main->SpeedMode1->text(), QStringLiteral(" M2"));
    EXPECT_FALSE(mode.isVisible());
    // The dialog is a local that dies at the end of the test, while the main window lives until
    // TearDown. The pointer must not outlast it.
    main->ModeDialog = nullptr;
}

TEST_F(DialogCommands, AboutBox)
{
    TBtnBottomDlg1 about(main.get());
    main->AboutBox = &about;
    QString caption;
    QSize size;
    // Caption and size are taken while the box is shown and checked after trigger() returns.
    // Capturing by reference works because the lambda runs within that call.
    WhenModal([&](QWidget& dialog) {
        caption = dialog.windowTitle();
        size = dialog.size();
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));  // its look, for a person to judge
        dialog.grab().save(QStringLiteral(ARTIFACT_DIR "/mainwin-about.png"));
        static_cast<TBtnBottomDlg1&>(dialog).OKBtn->click();
    });
    main->UeberPelmar1->trigger();
    EXPECT_EQ(caption, QString::fromUtf8("Über Pelmar"));
    EXPECT_EQ(size, QSize(312, 202));
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(AboutPicture().size(), QSize(81, 65));
    // Cleared for the same reason as ModeDialog above: the box is destroyed before the main
    // window.
    main->AboutBox = nullptr;
}

}  // namespace
