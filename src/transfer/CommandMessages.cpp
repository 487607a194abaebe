#include "transfer/CommandMessages.h"

#include "transfer/ScanDraw.h"

#include <map>

namespace {

std::map<int, PictureMessageHandler>& PictureHandlers()
{
    static std::map<int, PictureMessageHandler> handlers;
    return handlers;
}

EditorMessageDelivery& EditorDelivery()
{
    static EditorMessageDelivery delivery;
    return delivery;
}

// The messages that TScanDraw answers itself.
bool HandledByWindow(int message)
{
    switch (message) {
    case Msg::Receive:
    case Msg::Transmit:
    case Msg::WindowState:
    case Msg::Qrm:
    case Msg::Watchdog:
        return true;
    default:
        return false;
    }
}

void Deliver(TScanDraw& window, int message, int param)
{
    if (HandledByWindow(message)) {
        window.HandleMessage(message, param);
        return;
    }
    const auto found = PictureHandlers().find(message);
    if (found != PictureHandlers().end() && found->second)
        found->second(window, param);
}

}  // namespace

void RegisterPictureMessage(int message, PictureMessageHandler handler)
{
    PictureHandlers()[message] = std::move(handler);
}

void RegisterEditorDelivery(EditorMessageDelivery delivery) { EditorDelivery() = std::move(delivery); }

void SendPictureMessage(const QPointer<TScanDraw>& target, int message, int param)
{
    if (!target)
        return;
    if (message != Msg::EditorResult) {
        Deliver(*target, message, param);
        return;
    }
    // Queued: the editor that posts it has closed by the time it is handled,
    // and the window may have closed too.
    QPointer<TScanDraw> window = target;
    QMetaObject::invokeMethod(
        window.data(),
        [window, message, param] {
            if (window)
                Deliver(*window, message, param);
        },
        Qt::QueuedConnection);
}

void SendEditorMessage(const QPointer<TForm1>& target, int message)
{
    if (!target.isNull() && message == Msg::ClipboardChanged && EditorDelivery())
        EditorDelivery()(target);
}
