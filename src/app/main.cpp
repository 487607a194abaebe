// Program start: the toolkit, the tool state and settings, the title, then
// the windows in their order; the main window runs the rest from its first
// paint (start-up dialog, reception on) until it is closed.
#include "core/Globals.h"
#include "core/ModeDialog.h"
#include "core/ProgramIcon.h"
#include "core/Translations.h"
#include "editor/Editor.h"
#include "editor/InsetSizeDialog.h"
#include "editor/PenWidthDialog.h"
#include "editor/Vorschau.h"
#include "mainwin/AboutBox.h"
#include "mainwin/MainFenster.h"
#include "mainwin/Setup1.h"
#include "pictedit/PictureEditing.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallGermanTranslations(app);
    QApplication::setWindowIcon(ProgramIcon());
    InitToolState();
    InitSettings();
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    RegisterPictureEditing();

    TMainFenster mainWindow;
    TBtnBottomDlg1 about(&mainWindow);
    CreateVorschau2(&mainWindow);
    CreateForm5(&mainWindow);
    TForm3 mode(&mainWindow);
    CreateBildBildSize(&mainWindow);
    auto* setup = new TSetup1(&mainWindow);
    CreateForm1(&mainWindow);

    mainWindow.AboutBox = &about;
    mainWindow.ModeDialog = &mode;
    mainWindow.SetupDialog = setup;
    // Maximised; without a window manager the size is taken from the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    return app.exec();
}
