/*
 * Connects the command messages and file drops of picture windows to the functions that carry them
 * out. Every handler receives the window and a parameter, but only the inset handler reads the
 * parameter, to choose between clipboard and file.
 */
#include "pictedit/PictureEditing.h"

#include "pictedit/FileDrop.h"
#include "pictedit/InsetPlacement.h"
#include "pictedit/PictureFiles.h"
#include "pictedit/TextEntry.h"
#include "transfer/CommandMessages.h"
#include "transfer/ScanDraw.h"

void RegisterPictureEditing()
{
    RegisterPictureMessage(Msg::Inset, [](TScanDraw& window, int param) {
        if (param == Param::FromClipboard)
            InsetPlacement::StartFromClipboard(window);
        else
            InsetPlacement::StartFromChosenFile(window);
    });
    RegisterPictureMessage(Msg::OpenEditor, [](TScanDraw& window, int) { OpenEditor(window); });
    RegisterPictureMessage(Msg::Paste, [](TScanDraw& window, int) { PasteFromClipboard(window); });
    RegisterPictureMessage(Msg::Copy, [](TScanDraw& window, int) { CopyPicture(window); });
    RegisterPictureMessage(Msg::Save, [](TScanDraw& window, int) { SavePicture(window); });
    RegisterPictureMessage(Msg::TextEntry, [](TScanDraw& window, int) { TextEntry::Start(window); });
    // The cast yields null when no edit is open or the open one is no text entry. Nothing is lost
    // then, as the next TextEntry reads TextFont in its constructor.
    RegisterPictureMessage(Msg::TextFont, [](TScanDraw& window, int) {
        if (auto* entry = dynamic_cast<TextEntry*>(window.OpenEdit.get()))
            entry->ApplyTextFont();
    });
    RegisterPictureMessage(Msg::EditorResult, [](TScanDraw& window, int) { TakeEditorResult(window); });
    TScanDraw::SetDropHandler(HandleFileDrop);
}
