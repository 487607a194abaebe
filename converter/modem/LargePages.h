#pragma once
// An allocator for the receiver's long buffers (seconds of signal history, tens of
// megabytes): they are asked for in whole 2 MB pages where the system hands those
// out, which spares the page faults of touching them 4 kB at a time (a tenth of a
// picture's decoding, when they were taken a small page at a time).

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace kt9 {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

template <typename T> struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargePage) {
            if (void* p = std::malloc(bytes))
                return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        const std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* p = std::aligned_alloc(kLargePage, whole);
        if (!p)
            throw std::bad_alloc();
        madvise(p, whole, MADV_HUGEPAGE);  // a hint: without it, small pages as before
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }

    template <typename U> bool operator==(const LargePageAllocator<U>&) const { return true; }
};

}  // namespace kt9
