// The box's state as the front panel shows it.
#pragma once

#include "panel/PanelFrame.h"
#include "serve/Box.h"

namespace kt9 {

PanelState PanelStateOf(const Box& box, bool programConnected);

}  // namespace kt9
