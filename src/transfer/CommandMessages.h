// The numbered commands the main window sends to picture windows (and 1239
// to the editor). One delivery function: a null or closed target gets
// nothing, every message is handled synchronously except 1237, which is queued.
#pragma once

#include <QPointer>

#include <functional>
#include <type_traits>

class TScanDraw;
class TForm1;

namespace Msg {
inline constexpr int Receive = 1224;      // 301 start, 302 stop
inline constexpr int Transmit = 1225;     // 301 start, 302 stop
inline constexpr int Inset = 1226;        // 305 clipboard, else file
inline constexpr int WindowState = 1227;  // 301 minimised, else normal
inline constexpr int Qrm = 1228;
inline constexpr int OpenEditor = 1229;
inline constexpr int Paste = 1230;
inline constexpr int Copy = 1231;
inline constexpr int Save = 1232;
inline constexpr int TextEntry = 1235;
inline constexpr int TextFont = 1236;
inline constexpr int EditorResult = 1237;      // queued
inline constexpr int ClipboardChanged = 1239;  // to the editor
inline constexpr int Watchdog = 1240;
}  // namespace Msg

namespace Param {
inline constexpr int Start = 301;  // also: minimise
inline constexpr int Stop = 302;   // also: restore
inline constexpr int FromClipboard = 305;
inline constexpr int FromFile = 306;
}  // namespace Param

// Handlers of the messages that other folders implement (editing in picture
// windows, the editor) register here; transfer handles its own directly.
using PictureMessageHandler = std::function<void(TScanDraw& window, int param)>;
void RegisterPictureMessage(int message, PictureMessageHandler handler);

void SendPictureMessage(const QPointer<TScanDraw>& target, int message, int param = 0);
void SendEditorMessage(const QPointer<TForm1>& target, int message);

// The editor's class is complete only in the editor's own files, so its
// handler is wrapped there (a template) into one that takes the reference.
using EditorMessageDelivery = std::function<void(const QPointer<TForm1>& target)>;
void RegisterEditorDelivery(EditorMessageDelivery delivery);
template <typename Editor = TForm1>
void RegisterEditorMessage(std::type_identity_t<std::function<void(Editor& editor)>> handler)
{
    RegisterEditorDelivery([handler](const QPointer<Editor>& target) {
        if (Editor* editor = target.data())
            handler(*editor);
    });
}
