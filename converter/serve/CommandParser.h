// Splits the byte stream from the program into commands, mode records and
// line bytes. 0xFF starts a command in every state; FF 21 … FF 25 carry two
// parameter bytes, which may be odd and are never line bytes.
#pragma once

#include "serve/ModeRecords.h"

#include <cstddef>
#include <cstdint>

namespace kt9 {

struct LinkItem {
    enum class Kind { Nothing, Command, Record, Data };
    Kind kind = Kind::Nothing;
    std::uint8_t value = 0;              // Command: the second byte; Data: the byte itself
    const ModeRecord* record = nullptr;  // Record (ends with FF 08): the match, nullptr if none
};

class CommandParser {
public:
    LinkItem Feed(std::uint8_t byte);
    void Reset();

private:
    enum class State { Data, Command, FirstParameter, SecondParameter };
    void Remember(std::uint8_t byte);

    State state_ = State::Data;
    // The last 24 bytes seen, oldest first once full: a record is recognised
    // at its FF 08 by comparing them.
    ModeRecordBytes recent_{};
    std::size_t recentCount_ = 0;
};

}  // namespace kt9
