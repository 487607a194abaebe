/*
 * Operates the real Qt dialogs behind the dialog service and checks what they show and return. A
 * modal call does not return until its dialog closes, so a test first queues an action with
 * WhenShown and then makes the call. The action runs in the dialog's own event loop, inspects the
 * widgets and closes the dialog. What it saw comes back through variables captured by reference,
 * which are compared after the call.
 */
#include "core/Dialogs.h"
#include "core/FontColorDialog.h"
#include "core/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog that the next call opens, once it is up.
template <typename Dialog> void WhenShown(std::function<void(Dialog&)> act)
{
    // A zero timer fires only once an event loop runs, here the nested loop of the modal dialog.
    // The lambda copies act because WhenShown has returned by then; whatever act itself captured
    // by reference must live until the dialog call ends.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // The cast also gives null for a modal widget of another type, so the wrong kind of dialog
        // fails here instead of being operated.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class QtDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed once for the suite; the expected captions and button texts are the German
        // ones.
        ASSERT_TRUE(InstallGermanTranslations(*qobject_cast<QApplication*>(QCoreApplication::instance())));
    }
    // With no substitute service set, Dialogs() opens real windows, which WhenShown needs to find.
    void SetUp() override { SetDialogService(nullptr); }
};

TEST_F(QtDialogs, MessageBoxesCarryCaptionTextAndIcon)
{
    struct Case {
        MessageKind kind;
        QString caption;
        QMessageBox::Icon icon;
    };
    // Error and Problem share the critical icon, so only the caption tells them apart.
    const Case cases[] = {
        {MessageKind::Information, "Information", QMessageBox::Information},
        {MessageKind::Warning, "Warnung", QMessageBox::Warning},
        {MessageKind::Error, "Fehler", QMessageBox::Critical},
        {MessageKind::Problem, "Problem", QMessageBox::Critical},
        {MessageKind::Plain, "Pelmar16", QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptionOf(c.kind), c.caption);
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            icon = box.icon();
            buttons = int(box.buttons().size());
            // The click ends the modal loop; without it ShowMessage would not return.
            box.button(QMessageBox::Ok)->click();
        });
        Dialogs().ShowMessage(c.kind, "COM2\r\nGerät bereits geöffnet.");
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, "COM2\r\nGerät bereits geöffnet.");
        EXPECT_EQ(icon, c.icon);
        // One button in all: the box offers OK and no other choice.
        EXPECT_EQ(buttons, 1);
    }
}

TEST_F(QtDialogs, QuestionsAnswerYesOrNoInGerman)
{
    for (bool yes : {true, false}) {
        QString caption, yesText, noText;
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            yesText = box.button(QMessageBox::Yes)->text();
            noText = box.button(QMessageBox::No)->text();
            box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(Dialogs().AskYesNo("Bild speichern?"), yes);
        EXPECT_EQ(caption, "Frage");
        // Qt marks a shortcut letter with '&', as in "&Ja"; removing it keeps the comparison to
        // the visible word.
        EXPECT_EQ(yesText.remove('&'), "Ja");
        EXPECT_EQ(noText.remove('&'), "Nein");
    }
}

TEST_F(QtDialogs, SaveDialogOffersTheNameAndReturnsTheChoice)
{
    QTemporaryDir dir;
    const SaveFileRequest request{"Speichern unter.....", "Bitmap [*.bmp] (*.bmp)", "bmp", dir.path() + "/bild1.bmp"};
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Speichern unter.....");
        // A native dialog would not be made of Qt widgets that the test can reach.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Bitmap [*.bmp] (*.bmp)"});
        EXPECT_EQ(dialog.defaultSuffix(), "bmp");
        // The name is entered without a suffix, so the default suffix has to turn "neu" into
        // "neu.bmp".
        dialog.selectFile(dir.path() + "/neu");
        // QFileDialog declares accept() protected while QDialog has it public; the virtual call
        // through the base still runs the file dialog's version.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(Dialogs().ChooseSaveFile(request), std::optional<QString>(dir.path() + "/neu.bmp"));

    // Cancelling must give no value at all, not an empty file name.
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(Dialogs().ChooseSaveFile(request), std::nullopt);
}

TEST_F(QtDialogs, FontDialogReturnsFontInPixelsAndColour)
{
    QFont initial("DejaVu Sans");
    initial.setPixelSize(24);
    initial.setBold(true);
    WhenShown<FontColorDialog>([](FontColorDialog& dialog) {
        EXPECT_EQ(dialog.colorChooser()->currentText(), "Rot");
        dialog.colorChooser()->setCurrentIndex(dialog.colorChooser()->findText("Blau"));
        dialog.accept();
    });
    const auto chosen = Dialogs().ChooseFont(initial, QColor(255, 0, 0));
    ASSERT_TRUE(chosen.has_value());
    // pixelSize() is -1 for a font sized in points, so this also proves that the result is sized
    // in pixels.
    EXPECT_EQ(chosen->first.pixelSize(), 24);
    EXPECT_TRUE(chosen->first.bold());
    EXPECT_EQ(chosen->second, QColor(0, 0, 255));

    WhenShown<FontColorDialog>([](FontColorDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(Dialogs().ChooseFont(initial, QColor(255, 0, 0)).has_value());
}

TEST_F(QtDialogs, FontDialogOkWithoutAChangeKeepsTheFontExactly)
{
    struct Case {
        const char* family;
        int pixelSize;
        bool bold;
        bool italic;
    };
    // At 96 dpi 13 pixels are 9.75 points and 19 are 14.25, so a detour through whole points would
    // change these sizes.
    const Case cases[] = {
        {"DejaVu Sans", 24, true, false},
        {"DejaVu Sans", 13, false, false},
        {"DejaVu Serif", 30, false, true},
        {"DejaVu Sans Mono", 19, true, true},
    };
    for (const Case& c : cases) {
        QFont initial(c.family);
        initial.setPixelSize(c.pixelSize);
        initial.setBold(c.bold);
        initial.setItalic(c.italic);
        WhenShown<FontColorDialog>([&](FontColorDialog& dialog) {
            // The operator sees the font as it is: not condensed, not slanted or bolder.
            const QFont shown = dialog.fontChooser()->currentFont();
            EXPECT_EQ(shown.bold(), c.bold) << c.family << ' ' << shown.styleName().toStdString();
            EXPECT_EQ(shown.italic(), c.italic) << c.family << ' ' << shown.styleName().toStdString();
            EXPECT_FALSE(shown.styleName().contains("Condensed")) << c.family << ' ' << shown.styleName().toStdString();
            dialog.accept();
        });
        const auto chosen = Dialogs().ChooseFont(initial, QColor(0, 128, 0));
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->first.family(), initial.family());
        EXPECT_EQ(chosen->first.weight(), initial.weight()) << c.family;
        EXPECT_EQ(chosen->first.style(), initial.style()) << c.family;
        EXPECT_EQ(chosen->first.pixelSize(), c.pixelSize) << c.family;
        // Family, weight, style, size and stretch are compared one by one, so a failure names the
        // property that drifted.
        EXPECT_EQ(chosen->first.stretch(), initial.stretch()) << c.family;
        EXPECT_EQ(chosen->second, QColor(0, 128, 0));
    }
}

TEST_F(QtDialogs, FontDialogKeepsAnUnnamedColour)
{
    // Built directly and never shown, so no queued action is needed. The colour (1, 2, 3) must
    // survive although the test expects a named entry only for the later yellow.
    FontColorDialog dialog(QFont(), QColor(1, 2, 3));
    EXPECT_EQ(dialog.selectedColor(), QColor(1, 2, 3));
    dialog.setColor(QColor(255, 255, 0));
    EXPECT_EQ(dialog.colorChooser()->currentText(), "Gelb");
    EXPECT_EQ(dialog.colorChooser()->count(), 17);
}

}  // namespace
