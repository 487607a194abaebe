#include "serve/CommandParser.h"

#include <algorithm>

namespace kt9 {

namespace {

constexpr std::uint8_t CommandStart = 0xFF;
constexpr std::uint8_t RecordEnd = 0x08;

bool TakesParameters(std::uint8_t command) { return command >= 0x21 && command <= 0x25; }

}  // namespace

void CommandParser::Reset()
{
    state_ = State::Data;
    recentCount_ = 0;
}

void CommandParser::Remember(std::uint8_t byte)
{
    if (recentCount_ < recent_.size()) {
        recent_[recentCount_++] = byte;
        return;
    }
    std::shift_left(recent_.begin(), recent_.end(), 1);
    recent_.back() = byte;
}

LinkItem CommandParser::Feed(std::uint8_t byte)
{
    Remember(byte);
    if (byte == CommandStart) {
        state_ = State::Command;
        return {};
    }
    switch (state_) {
    case State::Data:
        return {LinkItem::Kind::Data, byte, nullptr};
    case State::Command:
        if (TakesParameters(byte)) {
            state_ = State::FirstParameter;
            return {};
        }
        state_ = State::Data;
        if (byte == RecordEnd) {
            const ModeRecord* match = recentCount_ == recent_.size() ? MatchModeRecord(recent_) : nullptr;
            return {LinkItem::Kind::Record, byte, match};
        }
        return {LinkItem::Kind::Command, byte, nullptr};
    case State::FirstParameter:
        state_ = State::SecondParameter;
        return {};
    case State::SecondParameter:
        state_ = State::Data;
        return {};
    }
    return {};
}

}  // namespace kt9
