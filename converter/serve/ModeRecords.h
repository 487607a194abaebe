// The eight 24-byte mode records the program sends to select a mode, and the
// short name of the air mode each one selects.
#pragma once

#include <array>
#include <cstdint>

namespace kt9 {

using ModeRecordBytes = std::array<std::uint8_t, 24>;

struct ModeRecord {
    const char* mode;  // short name as FindAirMode knows it
    ModeRecordBytes bytes;
};

const std::array<ModeRecord, 8>& ModeRecords();

// The record equal to `bytes`, or nullptr: anything else selects nothing.
const ModeRecord* MatchModeRecord(const ModeRecordBytes& bytes);

}  // namespace kt9
