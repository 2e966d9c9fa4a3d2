/*
 * Checks that the fake kit records sound calls with their arguments, in call order.
 */
#include <gtest/gtest.h>

#include "../support/fake_kit.h"

TEST(FakeKit, RecordsCallsInOrder) {
  fake::Reset();
  PlaySoundHandle(3, 1, 1);
  StopSoundHandle(3);
  EXPECT_EQ(fake::Trace({"PlaySoundHandle", "StopSoundHandle"}),
            "PlaySoundHandle(3,1,1) StopSoundHandle(3)");
}
