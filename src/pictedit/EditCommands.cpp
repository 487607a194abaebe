/*
 * Keeps one pointer to the installed controls without owning or deleting them.
 */
#include "pictedit/EditCommands.h"

namespace {
EditCommandControls* installedControls = nullptr;
}

EditCommandControls* EditCommands() { return installedControls; }

void SetEditCommandControls(EditCommandControls* newControls) { installedControls = newControls; }
