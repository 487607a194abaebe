/*
 * Matches pictures and IDs on one clock, the count of samples pushed. Picture events are stamped
 * with that count, so audio has to be pushed before the events it led to. Ended pictures queue
 * until an ID claims them or the reader has passed their window, and leave in the order they
 * ended.
 */
#include "modem/PictureCallSign.h"

#include <cmath>

namespace kt9 {

PictureCallSign::PictureCallSign(double sampleRate)
    : reader_(sampleRate), within_(std::llround(WithinSeconds * sampleRate))
{}

void PictureCallSign::Push(const float* samples, std::size_t count)
{
    reader_.Push(samples, count);
    position_ += static_cast<std::int64_t>(count);
    Collect();
}

void PictureCallSign::Handle(const DecoderEvent& event)
{
    if (event.kind == DecoderEvent::PictureStart)
        PictureStarted();
    if (event.kind == DecoderEvent::PictureEnd)
        PictureEnded();
}

void PictureCallSign::PictureStarted()
{
    pictureStart_ = position_;
    pictureCallSign_.reset();
}

void PictureCallSign::PictureEnded()
{
    // With no start seen, the picture starts where it ends, so only an ID from there on can match.
    ended_.push_back({pictureStart_.value_or(position_), position_, pictureCallSign_});
    pictureStart_.reset();
    pictureCallSign_.reset();
    Collect();
}

void PictureCallSign::Finish()
{
    reader_.Finish();
    Collect();
}

// What was decided but not yet polled stays in decided_ and can still be fetched after the reset.
void PictureCallSign::Reset()
{
    Finish();  // decides every picture ended
    reader_.Reset();
    position_ = 0;
    pictureStart_.reset();
    pictureCallSign_.reset();
}

void PictureCallSign::Collect()
{
    while (const std::optional<HeardFskId> id = reader_.Poll()) {
        bool taken = false;
        // The oldest unnamed picture whose window holds the ID takes it. At 48000 samples a second
        // within_ is 144000, so a picture that ended at 500000 takes IDs starting up to 644000.
        for (Ended& e : ended_) {
            if (!e.callSign && id->start >= e.start && id->start <= e.end + within_) {
                e.callSign = id->callSign;
                taken = true;
                break;
            }
        }
        // A picture cut short runs on by its line clock, and its ID may come before its end.
        if (!taken && pictureStart_ && id->start >= *pictureStart_ && !pictureCallSign_)
            pictureCallSign_ = id->callSign;
    }
    // Only the front may leave: a later picture already named waits behind it.
    while (!ended_.empty() && (ended_.front().callSign || reader_.DecidedUntil() > ended_.front().end + within_)) {
        decided_.push_back(ended_.front().callSign.value_or(std::string()));
        ended_.pop_front();
    }
}

std::optional<std::string> PictureCallSign::Poll()
{
    if (decided_.empty())
        return std::nullopt;
    std::string callSign = std::move(decided_.front());
    decided_.pop_front();
    return callSign;
}

}  // namespace kt9
