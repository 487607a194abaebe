// A lock-free ring for one producer thread and one consumer thread: the
// sound card's callback and the serving loop hand samples across without
// ever waiting for each other.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace kt9 {

template <typename T> class SpscRing {
public:
    explicit SpscRing(std::size_t capacity) : buffer_(capacity + 1) {}

    std::size_t Capacity() const { return buffer_.size() - 1; }

    std::size_t Available() const
    {
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return head >= tail ? head - tail : head + buffer_.size() - tail;
    }

    std::size_t Free() const { return Capacity() - Available(); }

    // Producer: stores up to `count` items, returns how many fitted.
    std::size_t Write(const T* items, std::size_t count)
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t size = buffer_.size();
        const std::size_t used = head >= tail ? head - tail : head + size - tail;
        const std::size_t n = std::min(count, size - 1 - used);
        const std::size_t first = std::min(n, size - head);
        std::copy_n(items, first, buffer_.begin() + static_cast<std::ptrdiff_t>(head));
        std::copy_n(items + first, n - first, buffer_.begin());
        head_.store((head + n) % size, std::memory_order_release);
        return n;
    }

    // Consumer: takes up to `count` items, returns how many there were.
    std::size_t Read(T* items, std::size_t count)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t size = buffer_.size();
        const std::size_t used = head >= tail ? head - tail : head + size - tail;
        const std::size_t n = std::min(count, used);
        const std::size_t first = std::min(n, size - tail);
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(tail), first, items);
        std::copy_n(buffer_.begin(), n - first, items + first);
        tail_.store((tail + n) % size, std::memory_order_release);
        return n;
    }

private:
    std::vector<T> buffer_;
    std::atomic<std::size_t> head_{0};  // next slot the producer writes
    std::atomic<std::size_t> tail_{0};  // next slot the consumer reads
};

}  // namespace kt9
