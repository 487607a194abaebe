#include "serve/PttSwitch.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kt9 {

namespace {

// Wall time of day in UTC to the millisecond, to set beside the rig's log.
std::string TimeOfDay()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::snprintf(
        text, sizeof text, "%02d:%02d:%02d.%03d UTC", utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace

PttSwitch::PttSwitch(std::unique_ptr<Ptt> ptt, Log verbose, Log warning)
    : ptt_(std::move(ptt)), verbose_(std::move(verbose)), warning_(std::move(warning))
{}

PttSwitch::~PttSwitch() { Key(false); }

bool PttSwitch::Key(bool keyed)
{
    if (keyed == Keyed())
        return true;
    std::string error;
    const bool done = ptt_->Set(keyed, &error);
    if (!done)
        warning_(error);
    if (!done && keyed)
        return false;
    keyed_.store(keyed, std::memory_order_release);
    if (done)
        verbose_(std::string(keyed ? "PTT on at " : "PTT off at ") + TimeOfDay());
    if (listener_)
        listener_(keyed);
    return done;
}

}  // namespace kt9
