/*
 * Turns files dropped on a picture window into an inset or a new window. HandleFileDrop only
 * captures the drop and queues it; TakeDrop, run later from the event loop, checks the list,
 * publishes the path in PictureFileName and picks the destination.
 */
#include "pictedit/FileDrop.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "pictedit/EditGeometry.h"
#include "pictedit/InsetPlacement.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

void TakeDrop(const QPointer<TScanDraw>& owner, const QStringList& files, QPoint clientPos)
{
    switch (CheckDroppedFiles(files)) {
    case DropCheck::NotOneFile:
        Dialogs().ShowMessage(MessageKind::Plain, QStringLiteral("Nur eine Datei droppen!"));
        return;
    case DropCheck::NotBitmap:
        Dialogs().ShowMessage(MessageKind::Plain, QStringLiteral("Nur Bitmapbilder!"));
        return;
    case DropCheck::Accepted:
        break;
    }
    PictureFileName = files.front();
    if (owner && owner != TransferWindow && IsCornerDrop(clientPos, ZoomY)) {
        InsetPlacement::StartFromDroppedFile(*owner);
        return;
    }
    if (MainWindowLink* main = MainWindow())
        main->OpenPictureInNewWindow();
}

}  // namespace

void HandleFileDrop(TScanDraw&, const QStringList& localFiles, QPoint clientPos)
{
    // The drop goes to the window activated last, whichever window it fell on.
    QPointer<TScanDraw> owner = HookOwner;
    // A window destroyed before the queued call runs reads as null in the QPointer, and the drop
    // then goes on to a new window instead of an inset.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [owner, localFiles, clientPos] { TakeDrop(owner, localFiles, clientPos); },
        Qt::QueuedConnection);
}
