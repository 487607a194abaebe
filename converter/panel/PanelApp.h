// `kt9modem serve --panel`: the panel's window on this thread, the serving
// loop on another.
#pragma once

#include "panel/PanelFeed.h"

#include <functional>
#include <optional>
#include <string>

namespace kt9 {

// Why no window can be opened here, in one line; nothing when one can.
std::optional<std::string> PanelDisplayProblem();

// Runs `serve` on a thread of its own while the panel shows `feed`; returns
// what `serve` returns once it has ended.
int RunWithPanel(PanelFeed& feed, const std::string& saveDir, const std::function<int()>& serve);

}  // namespace kt9
