#pragma once
// The last line of defence of every kt9modem command: an exception that
// escapes (a bad argument deep in the modem, memory running out) ends the
// command with one line on standard error and exit code 1, not an abort.

#include <cstdio>
#include <exception>

namespace kt9 {

template <typename Command> int RunGuarded(Command command) noexcept
{
    try {
        return command();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kt9modem: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kt9modem: failed for an unknown reason\n");
    }
    return 1;
}

}  // namespace kt9
