// The kit's large blocks.
#include "large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

// Growth from malloc's small blocks onto huge pages and back keeps every element,
// and giving back the room past the elements leaves them as they were.
TEST(LargeBufferTest, GrowingAcrossHugePagesKeepsTheElements) {
  kit::LargeVector<int16_t> samples;
  for (int step = 0; step < 24; ++step) {
    const std::size_t from = samples.size();
    samples.resize(from + 100'000);
    std::iota(samples.begin() + from, samples.end(), static_cast<int16_t>(from));
  }
  kit::ReleaseUnusedRoom(samples);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(samples[i], static_cast<int16_t>(i)) << i;
  }
  samples.resize(10);
  samples.shrink_to_fit();
  EXPECT_EQ(samples[9], 9);
}

}  // namespace
