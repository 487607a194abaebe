// TForm1: "Bild laden" and "Bild speichern".
#include "editor/Editor.h"

#include "core/BitmapFiles.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "editor/PictureRead.h"
#include "editor/Vorschau.h"
#include "raster/FitPicture.h"

void TForm1::Laden1Click()
{
    // blattPaint stamps the inset into EditorBitmap, so a save offered next includes it.
    if (EditorInsetFloating)
        blattPaint();
    if (EditorModified && Dialogs().AskYesNo(QStringLiteral("Möchten Sie die Änderungen speichern?")))
        Sichern1Click();
    if (!ChoosePictureFile())
        return;
    const auto picture =
        ReadPictureOrTell(PictureFileName, MessageKind::Error, QStringLiteral("Bild konnte nicht gelesen werden!"));
    if (!picture)
        return;
    // The editor keeps the aspect whatever Format4x3 says; the old picture stays around it.
    raster::FitPicture(*picture, EditorBitmap, true);
    EditorModified = false;
    blattPaint();
}

// Writes EditorBitmap alone; a floating inset gets into the file only once it has been stamped.
void TForm1::Sichern1Click()
{
    const auto name = Dialogs().ChooseSaveFile(SaveFileRequest{QStringLiteral("Bild sichern unter ..."),
        QStringLiteral("Bitmap *.bmp (*.bmp)"), QStringLiteral("bmp"), saveDialogName_});
    if (!name)
        return;
    // Remembered before writing, so the next save dialog is given this name even if the write
    // fails.
    saveDialogName_ = *name;
    SaveFileName = *name;
    const QString error = bitmapfile::Write(EditorBitmap, SaveFileName);
    // An empty text means success. After an error EditorModified stays as it was, so a changed
    // picture is still offered for saving at the next load.
    if (!error.isEmpty()) {
        Dialogs().ShowMessage(MessageKind::Error, error);
        return;
    }
    EditorModified = false;
}
