// The box's state as the front panel shows it.
#pragma once

#include "serve/Box.h"
#include "panel/PanelFrame.h"

namespace kt9 {

PanelState PanelStateOf(const Box& box, bool programConnected);

}  // namespace kt9
