#pragma once
// Four floats at a time through the vector unit (GCC's vector extensions): the
// receiver's filters and its smoother do the same sums over long rows of samples.

#include <cstdint>
#include <cstring>

namespace kt9 {

typedef float Four __attribute__((vector_size(16)));
typedef std::int32_t FourInts __attribute__((vector_size(16)));

inline Four LoadFour(const float* p) {
    Four v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreFour(float* p, Four v) { std::memcpy(p, &v, sizeof v); }

inline Four Splat(float x) { return Four{x, x, x, x}; }

}  // namespace kt9
