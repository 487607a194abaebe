#pragma once
// The results of a costly function of a few numbers, worked out once for the process:
// every decoder designs the same filters for its rate and measures the same tone
// through them, which took a few milliseconds of each picture's decoding.

#include <map>
#include <mutex>

namespace kt9 {

template <typename Key, typename Value> class Memo {
public:
    // The value for `key`, made by `make()` the first time (decoders on several
    // threads may ask at once).
    template <typename Make> Value Get(const Key& key, Make make)
    {
        const std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end())
            it = values_.emplace(key, make()).first;
        return it->second;
    }

private:
    std::mutex mutex_;
    std::map<Key, Value> values_;
};

}  // namespace kt9
