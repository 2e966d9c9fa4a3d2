// The on-screen console as the game's messages meet it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace {

using kit::kScreenHeight;
using kit::kScreenWidth;

// The box of the pixels that the console changed on a black frame.
struct Inked {
  int right = 0;   // one past the rightmost changed column
  int bottom = 0;  // one past the lowest changed row
  int count = 0;
};

Inked DrawOnBlack() {
  std::vector<uint32_t> frame(kScreenWidth * kScreenHeight, 0);
  kit::DrawConsole(frame.data());
  Inked inked;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (frame[y * kScreenWidth + x] == 0) continue;
      ++inked.count;
      inked.right = std::max(inked.right, x + 1);
      inked.bottom = std::max(inked.bottom, y + 1);
    }
  }
  return inked;
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override { kit::ResetConsole(); }
  void TearDown() override { kit::ResetConsole(); }
};

TEST_F(Console, DrawsNothingUntilTextIsPrintedAndAfterAReset) {
  EXPECT_EQ(DrawOnBlack().count, 0);
  PrintToScreen("Half Mode");
  EXPECT_GT(DrawOnBlack().count, 0);
  kit::ResetConsole();
  EXPECT_EQ(DrawOnBlack().count, 0);
  EXPECT_EQ(PrintToScreen(nullptr), -1);
  EXPECT_EQ(DrawOnBlack().count, 0);
}

TEST_F(Console, AppendsOnTheSameLineAndWrapsAtTheScreenEdge) {
  PrintToScreen("Half Mode");
  const Inked once = DrawOnBlack();
  EXPECT_LT(once.bottom, 40) << "one line at the top";
  EXPECT_LT(once.right, kScreenWidth / 2) << "at the left";

  PrintToScreen("Half Mode");
  const Inked twice = DrawOnBlack();
  EXPECT_EQ(twice.bottom, once.bottom) << "no line break between prints";
  EXPECT_GT(twice.right, once.right);

  for (int i = 0; i < 60; ++i) PrintToScreen(" Half Mode");
  const Inked many = DrawOnBlack();
  EXPECT_GT(many.bottom, 3 * once.bottom) << "long text wraps onto further lines";
  EXPECT_LE(many.right, kScreenWidth);
}

}  // namespace
