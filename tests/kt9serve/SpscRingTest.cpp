/*
 * Checks that the ring hands items over in order, first on one thread with counts small enough to
 * follow by hand, then between one writing and one reading thread. Write and Read return how many
 * items they moved, which may be fewer than asked, and callers carry on from that count.
 */
#include "serve/SpscRing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace kt9 {
namespace {

TEST(SpscRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit)
{
    SpscRing<int> ring(5);
    const int first[] = {1, 2, 3, 4};
    EXPECT_EQ(ring.Write(first, 4), 4u);
    int out[8] = {};
    EXPECT_EQ(ring.Read(out, 3), 3u);
    EXPECT_EQ(out[2], 3);
    const int second[] = {5, 6, 7, 8, 9, 10};
    // 9 and 10 are refused, so the full read below yields the left-over 4, then 5 to 8.
    EXPECT_EQ(ring.Write(second, 6), 4u);  // 1 left + 4 = capacity 5
    EXPECT_EQ(ring.Free(), 0u);
    EXPECT_EQ(ring.Read(out, 8), 5u);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(ring.Available(), 0u);
    EXPECT_EQ(ring.Read(out, 1), 0u);
}

TEST(SpscRing, HandsEveryItemAcrossThreadsInOrder)
{
    constexpr int total = 1 << 20;
    // 1000 is a multiple of neither 333 nor 257, so the wrap keeps falling at different places
    // within a chunk.
    SpscRing<int> ring(1000);
    std::thread producer([&] {
        std::vector<int> chunk(333);
        int next = 0;
        while (next < total) {
            const int n = std::min<int>(333, total - next);
            std::iota(chunk.begin(), chunk.begin() + n, next);
            std::size_t done = 0;
            // A full ring accepts 0 items, and the loop retries until the reader makes room.
            while (done < static_cast<std::size_t>(n))
                done += ring.Write(chunk.data() + done, static_cast<std::size_t>(n) - done);
            next += n;
        }
    });
    std::vector<int> got;
    got.reserve(total);
    int buffer[257];
    while (got.size() < static_cast<std::size_t>(total)) {
        const std::size_t n = ring.Read(buffer, 257);
        got.insert(got.end(), buffer, buffer + n);
    }
    producer.join();
    std::vector<int> expected(total);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_TRUE(got == expected);
}

}  // namespace
}  // namespace kt9
