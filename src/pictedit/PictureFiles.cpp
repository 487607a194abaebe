/*
 * Moves whole pictures between a window and files, the clipboard or the editor. Pictures from
 * files and the clipboard are fitted into the window's existing picture and then painted, while
 * outgoing ones are taken from window.Picture as it stands. The exchange with the editor runs
 * through the shared WorkCopy: OpenEditor fills it, and TakeEditorResult copies it back and clears
 * it.
 */
#include "pictedit/PictureFiles.h"

#include "core/BitmapFiles.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/WaitCursor.h"
#include "editor/PictureRead.h"
#include "pictedit/EditSession.h"
#include "raster/FitPicture.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The name each window's save dialog offers: the one last chosen in it.
constexpr const char* SaveDialogName = "pelmarSaveDialogName";

void FitIntoPicture(const QImage& source, TScanDraw& window) { raster::FitPicture(source, window.Picture, !Format4x3); }

}  // namespace

void LoadPictureFile(TScanDraw& window)
{
    // Set before the read, so the caption names the file even when reading it fails.
    window.setWindowTitle(QFileInfo(PictureFileName).fileName());
    std::optional<QImage> source =
        ReadPictureOrTell(PictureFileName, MessageKind::Problem, QStringLiteral("Bild konnte nicht gelesen werden!"));
    if (!source) {
        SetPointer(window, Qt::ArrowCursor);
        return;
    }
    FitIntoPicture(*source, window);
    SetPointer(window, Qt::ArrowCursor);
    // What the first paint of the new window shows.
    window.FormPaint();
}

void PasteFromClipboard(TScanDraw& window)
{
    std::optional<QImage> source = ClipboardPicture();
    if (!source)
        return;
    WaitCursor wait;
    FitIntoPicture(*source, window);
    window.FormPaint();
}

void CopyPicture(TScanDraw& window) { QGuiApplication::clipboard()->setImage(window.Picture); }

void SavePicture(TScanDraw& window)
{
    const SaveFileRequest request{QStringLiteral("Speichern unter....."), QStringLiteral("Bitmap [*.bmp] (*.bmp)"),
        QStringLiteral("bmp"), window.property(SaveDialogName).toString()};
    const std::optional<QString> chosen = Dialogs().ChooseSaveFile(request);
    if (!chosen)
        return;
    // Remembered before the write, so after a failed save the dialog offers the same name again.
    // The property belongs to this window, whereas SaveFileName is shared.
    window.setProperty(SaveDialogName, *chosen);
    SaveFileName = *chosen;
    WaitCursor wait;
    const QString failure = bitmapfile::Write(window.Picture, SaveFileName);
    if (!failure.isEmpty()) {
        // The message appears while the wait object is still in scope, so the pointer has to be
        // given back by hand first.
        wait.Restore();
        Dialogs().ShowMessage(
            MessageKind::Problem, QStringLiteral("Bild konnte nicht gespeichert werden!\n%1").arg(failure));
    }
}

void OpenEditor(TScanDraw& window)
{
    TakeWorkCopy(window);
    if (MainWindowLink* main = MainWindow())
        main->SpeedButton1Click();
}

void TakeEditorResult(TScanDraw& window)
{
    // An empty WorkCopy means there is no result to take. Since it is reset below, a repeated
    // message changes neither picture nor caption.
    if (!WorkCopy)
        return;
    RestoreFromWorkCopy(window);
    window.FormPaint();
    WorkCopy.reset();
    window.raise();
    window.setWindowTitle(window.windowTitle() + QStringLiteral(" *"));
}

bool ClipboardHoldsPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

std::optional<QImage> ClipboardPicture()
{
    if (!ClipboardHoldsPicture())
        return std::nullopt;
    const QImage image = QGuiApplication::clipboard()->image();
    // The clipboard may announce an image and still fail to deliver one, so the earlier check
    // alone is not enough.
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}
