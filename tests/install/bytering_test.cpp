// The byte ring of the inflate-ahead worker: blocks of any size placed and freed first in,
// first out never overlap a block still held, never run past the end, and a full ring
// takes no more.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

#include "install/bytering.h"

namespace {

struct THeld {
  std::size_t At, Size, Cost;
};

bool Overlap(const THeld& a, std::size_t at, std::size_t size) {
  return at < a.At + a.Size && a.At < at + size;
}

TEST(ByteRingTest, HeldBlocksNeverOverlapAndAFullRingTakesNoMore) {
  struct Case {
    const char* name;
    std::size_t capacity;
    std::size_t maxBlock;
    unsigned freeEvery;  // the reader frees the oldest block after this many placed
  } cases[] = {
      {"blocks of up to the whole ring", 1000, 1000, 1},
      {"small blocks, a slow reader", 4096, 300, 3},
      {"the worker's proportions", 1 << 16, 1 << 12, 2},
      {"blocks that just fit twice", 1000, 500, 2},
  };
  for (const Case& c : cases) {
    TByteRing ring(c.capacity);
    std::deque<THeld> held;
    std::uint32_t x = 12345;
    std::size_t placed = 0, wrapped = 0, refused = 0;
    for (int step = 0; step < 20000; ++step) {
      x = x * 1103515245u + 12345u;
      const std::size_t size = 1 + (x >> 8) % c.maxBlock;
      TByteRing::TPlace place = ring.Next(size);
      ASSERT_LE(place.At + size, c.capacity) << c.name;
      if (!ring.Fits(place)) {
        ++refused;
        // Freeing the oldest blocks makes room for any block at last.
        while (!ring.Fits(place)) {
          ASSERT_FALSE(held.empty()) << c.name;
          ring.Free(held.front().Cost);
          held.pop_front();
          place = ring.Next(size);
        }
      }
      for (const THeld& h : held)
        ASSERT_FALSE(Overlap(h, place.At, size)) << c.name << ": step " << step;
      if (place.At == 0 && !held.empty()) ++wrapped;
      ring.Take(place, size);
      held.push_back({place.At, size, place.Cost});
      if (++placed % c.freeEvery == 0 && held.size() > 1) {
        ring.Free(held.front().Cost);
        held.pop_front();
      }
      std::size_t cost = 0;
      for (const THeld& h : held)
        cost += h.Cost;
      ASSERT_EQ(ring.Used(), cost) << c.name;
      ASSERT_LE(ring.Used(), c.capacity) << c.name;
    }
    EXPECT_GT(wrapped, 100u) << c.name;
    EXPECT_GT(refused, 100u) << c.name;
  }
}

}  // namespace
