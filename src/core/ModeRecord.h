// The command sequence that sets the converter to one mode.
#pragma once

#include <array>
#include <cstdint>

using ModeRecordBytes = std::array<std::uint8_t, 24>;

// The current mode's record (one of the mode table's); a global of the
// Globals module, declared apart so that the mode table's types stay out of
// everything that includes Globals.h.
extern const ModeRecordBytes* ModeRecord;
