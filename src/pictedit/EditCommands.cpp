#include "pictedit/EditCommands.h"

namespace {
EditCommandControls* controls = nullptr;
}

EditCommandControls* EditCommands()
{
    return controls;
}

void SetEditCommandControls(EditCommandControls* newControls)
{
    controls = newControls;
}
