// The kit's large blocks and its whole-file reader.
#include "large_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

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

class ReadWholeFileTest : public testing::Test {
 protected:
  std::string Write(std::size_t size) {
    std::ofstream(path_, std::ios::binary) << std::string(size, 'x');
    return path_.string();
  }
  void TearDown() override { std::filesystem::remove(path_); }

  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("tilewing_read_" + std::to_string(getpid()));
};

TEST_F(ReadWholeFileTest, ReadsUpToTheLimitAndRefusesMore) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool read;
  };
  for (const Case c : {Case{0, 16, true}, Case{16, 16, true}, Case{17, 16, false},
                       Case{3 << 20, 3 << 20, true}, Case{(3 << 20) + 1, 3 << 20, false}}) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    kit::LargeVector<uint8_t> bytes;
    std::string reason;
    EXPECT_EQ(kit::ReadWholeFile(Write(c.size), c.limit, bytes, reason), c.read) << reason;
    EXPECT_EQ(bytes.size(), c.read ? c.size : 0);
    if (!c.read) {
      EXPECT_NE(reason.find("larger than"), std::string::npos) << reason;
    }
  }
}

// A file that gives no size up front is read to its end all the same.
TEST_F(ReadWholeFileTest, ReadsAFileOfUntoldSize) {
  kit::LargeVector<uint8_t> bytes;
  std::string reason;
  ASSERT_TRUE(kit::ReadWholeFile("/proc/self/maps", std::size_t{1} << 20, bytes, reason)) << reason;
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(ReadWholeFileTest, AMissingFileGivesTheReason) {
  kit::LargeVector<uint8_t> bytes;
  std::string reason;
  EXPECT_FALSE(kit::ReadWholeFile(path_.string(), 16, bytes, reason));
  EXPECT_NE(reason.find("cannot open it"), std::string::npos) << reason;
}

}  // namespace
