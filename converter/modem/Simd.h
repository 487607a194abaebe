#pragma once
// Eight floats at a time through the vector unit (GCC's vector extensions): the
// receiver's filters and its smoother do the same sums over long rows of samples.
// The functions that do them are built twice (target_clones): for a unit of eight
// floats with fused multiply-adds where the processor has both (x86-64-v3), and as
// two steps of four, which every x86-64 has. The vectors are never passed by value:
// how that is done differs between the two.

#include <cstdint>
#include <cstring>

namespace kt9 {

typedef float Eight __attribute__((vector_size(32)));
typedef std::int32_t EightInts __attribute__((vector_size(32)));

inline void Load(Eight& v, const float* p) { std::memcpy(&v, p, sizeof v); }
inline void Store(float* p, const Eight& v) { std::memcpy(p, &v, sizeof v); }

}  // namespace kt9

#define KT9_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
