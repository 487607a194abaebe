// The PTT as the serving loop uses it: keys and releases on a change only,
// says so with the time (-v), warns when the rig does not follow, and
// releases when it goes. Its state may be read from any thread.
#pragma once

#include "serve/Ptt.h"

#include <atomic>
#include <functional>

namespace kt9 {

class PttSwitch {
public:
    using Log = std::function<void(const std::string&)>;

    PttSwitch(std::unique_ptr<Ptt> ptt, Log verbose, Log warning);
    ~PttSwitch();
    PttSwitch(const PttSwitch&) = delete;
    PttSwitch& operator=(const PttSwitch&) = delete;

    // False (and a warning) when the rig did not follow. A failed release
    // still counts as released, so that it is warned about once.
    bool Key(bool keyed);
    bool Keyed() const { return keyed_.load(std::memory_order_acquire); }
    // Called after every change, on the thread that keys.
    void OnChange(std::function<void(bool keyed)> listener) { listener_ = std::move(listener); }

private:
    std::unique_ptr<Ptt> ptt_;
    Log verbose_;
    Log warning_;
    std::atomic<bool> keyed_{false};
    std::function<void(bool)> listener_;
};

}  // namespace kt9
