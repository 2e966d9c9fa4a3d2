// The speed table measured from the presents' timing, and Half Mode.
#include "../../game/speed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "../support/fake_kit.h"

namespace {

// Makes the 30 timed presents take `sum` milliseconds in all, starting at `clock`.
void MeasureWithSum(uint32_t sum, uint32_t clock = 1000) {
  // Each present advances the fake clock by sum / 30, and the 30th present takes the remainder so
  // the total is exactly sum. For 751, that is 29 presents of 25 ms and a last one of 26.
  fake::Reset();
  fake::kit.milliseconds = clock;
  fake::kit.onPresent = [sum] {
    const uint32_t share = sum / 30;
    fake::kit.milliseconds += fake::kit.presents == 30 ? sum - 29 * share : share;
  };
  for (float& entry : speedTable) entry = 0.0f;
  MeasureSpeedTable();
}

struct SpeedRow {
  uint32_t sum;
  float entry1, entry4, entry10, entry19;
  bool halfMode;
};

// Each entry grows with its index and shrinks as the presents take longer. The entries must match
// these rows exactly, and only sums above 750 turn on Half Mode.
TEST(SpeedTable, ReproducesTheExampleRowsToTheBit) {
  const SpeedRow rows[] = {
      {250, 2.0004f, 8.0016f, 20.004002f, 38.007603f, false},
      {500, 1.0002f, 4.0008f, 10.002001f, 19.003801f, false},
      {750, 0.6668f, 2.6672f, 6.668f, 12.6692f, false},
      {751, 0.66591215f, 2.6636486f, 6.6591215f, 12.65233f, true},
      {1000, 0.5001f, 2.0004f, 5.0010004f, 9.501901f, true},
  };
  for (const SpeedRow& row : rows) {
    SCOPED_TRACE(row.sum);
    MeasureWithSum(row.sum);
    EXPECT_EQ(speedTable[0], 0.0f);
    EXPECT_EQ(speedTable[1], row.entry1);
    EXPECT_EQ(speedTable[4], row.entry4);
    EXPECT_EQ(speedTable[10], row.entry10);
    EXPECT_EQ(speedTable[19], row.entry19);
    EXPECT_EQ(IsHalfMode(), row.halfMode);
  }
}

// The 61 recorded calls are the 30 presents and 31 clock reads, one before the first present and
// one after each present, so the measurement does nothing else.
TEST(SpeedTable, TimesThirtyPresentsWithoutDrawing) {
  MeasureWithSum(500);
  EXPECT_EQ(fake::kit.presents, 30);
  EXPECT_EQ(fake::Count("GetMilliseconds"), 31);
  EXPECT_EQ(fake::kit.calls.size(), 61u);
}

TEST(SpeedTable, AClockWrapDuringTheMeasurementCostsNothing) {
  // The clock starts 21 below its limit, so after one 16 ms present it is 5 below and the second
  // present wraps it. Unsigned subtraction still yields 500, giving the same entry as an unwrapped
  // run.
  MeasureWithSum(500, UINT32_MAX - 5 - 16);  // wraps within the second present
  EXPECT_EQ(speedTable[10], 10.002001f);
}

// Presents that take 0 ms are timed as 16.67 ms each, as the stderr note says. That leaves every
// entry finite and close to its index, with Half Mode off.
TEST(SpeedTable, PresentsThatDoNotWaitTimeTheGameAsASixtyFrameDisplay) {
  testing::internal::CaptureStderr();
  MeasureWithSum(0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("16.67 ms"), std::string::npos) << errors;
  for (int i = 1; i < kSpeedCount; ++i) {
    EXPECT_TRUE(std::isfinite(speedTable[i]));
    EXPECT_NEAR(speedTable[i], i, 1e-5 * i);
  }
  EXPECT_FALSE(IsHalfMode());
}

}  // namespace
