// Waiting for something another party does: a window system, a child
// process, a thread, a pseudo-terminal or this thread's own event loop.
#pragma once

#include <functional>

// What the wait does between two checks of the condition.
enum class Events {
    Handled,  // this thread's event loop turns: queued calls, timers, window events
    Held,     // nothing runs on this thread but the checks
};

// Checks `condition` until it holds or `timeoutMs` have passed, pausing
// `pollMs` between checks; true when it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs, Events events = Events::Handled, int pollMs = 1);

// The pause for checks that run a tool or read another process's files:
// they cost more than the pause, so a shorter one only loads the machine.
constexpr int ToolPollMs = 50;
