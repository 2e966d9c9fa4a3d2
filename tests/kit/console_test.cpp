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

std::vector<uint32_t> DrawFrame() {
  std::vector<uint32_t> frame(kScreenWidth * kScreenHeight, 0);
  kit::DrawConsole(frame.data());
  return frame;
}

Inked DrawOnBlack() {
  const std::vector<uint32_t> frame = DrawFrame();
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

// A fresh console given these rows, one a line.
std::vector<uint32_t> DrawRows(const std::vector<std::string>& rows) {
  kit::ResetConsole();
  std::string lines;
  for (std::size_t i = 0; i < rows.size(); ++i) lines += (i > 0 ? "\n" : "") + rows[i];
  PrintToScreen(lines.c_str());
  return DrawFrame();
}

// However much is printed, the console holds only its newest rows, no more than fit
// the screen, and draws just those, from the top down, the newest at the bottom.
TEST_F(Console, KeepsOnlyItsNewestRowsThatFitTheScreen) {
  struct Case {
    const char* name;
    std::string print;
    int times;
  };
  const Case cases[] = {
      {"a line a print", "Half Mode\n", 5000},
      {"run on along one line", "Half Mode", 5000},
      {"one long print", std::string(20000, 'x'), 1},
      {"empty lines", "\n", 5000},
  };
  constexpr int kFontPixels = 16;  // no row is less high than the font
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::ResetConsole();
    for (int i = 0; i < c.times; ++i) PrintToScreen(c.print.c_str());
    PrintToScreen("newest");
    const std::vector<uint32_t> drawn = DrawFrame();

    const std::vector<std::string> rows = kit::ConsoleRows();
    EXPECT_LE(rows.size(), static_cast<std::size_t>(kScreenHeight / kFontPixels));
    EXPECT_GE(rows.size(), 20u) << "the console uses the screen";
    std::size_t bytes = 0;
    for (const std::string& row : rows) bytes += row.size();
    EXPECT_LE(bytes, rows.size() * kScreenWidth);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back().ends_with("newest")) << rows.back();

    EXPECT_TRUE(drawn == DrawRows(rows)) << "the console draws its rows and nothing older";
    EXPECT_TRUE(drawn != DrawRows({rows.begin(), rows.end() - 1})) << "the newest row is drawn";
  }
}

}  // namespace
