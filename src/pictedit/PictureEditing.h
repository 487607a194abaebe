// Editing in picture windows: the text entry, the inset placement, picture
// files, the clipboard and file drops. RegisterPictureEditing installs the
// handlers of the command messages 1226, 1229 to 1232 and 1235 to 1237 and
// the file-drop handler of the picture windows; the program's start and the
// tests call it once.
#pragma once

void RegisterPictureEditing();
