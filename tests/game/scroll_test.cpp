// The scrolling map: where a stage starts, which columns show, and the ship's wall test.
#include "../../game/scroll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../game/map.h"
#include "../../game/player.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

// An empty map of 312 columns, tile k drawn with handle 100 + k, the ship reset.
class Scroll : public testing::Test {
 protected:
  // Every cell starts as '.', so each case below puts in only the tiles it needs, and tile k draws
  // as handle 100 + k so a handle names its tile. speedTable[10] of 10.002001 is the entry that
  // the 500 ms row of the speed test yields, a table below Half Mode.
  void SetUp() override {
    fake::Reset();
    std::memset(mapRows, '.', sizeof mapRows);
    mapWidth = 312;
    for (int k = 0; k < kTilePieces; ++k) tileImages[k] = 100 + k;
    scrollStep = 2;
    for (float& entry : speedTable) entry = 0.0f;
    speedTable[10] = 10.002001f;
    ResetPlayer();
  }
};

// Whatever scrollX was before, ResetScroll puts it at -640. The step comes from the speed table:
// the 500 ms entry gives 2, while 6.6591215, the 751 ms entry that sets Half Mode, gives 1 and
// prints "Half Mode" once.
TEST_F(Scroll, AStageStartsWithColumnZeroJustPastTheRightEdge) {
  const struct {
    float entry10;
    int step;
    const char* printed;
  } cases[] = {{10.002001f, 2, ""}, {6.6591215f, 1, "PrintToScreen(Half Mode)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Clearing the fake per case keeps the first case's print count out of the second's trace.
    fake::Reset();
    speedTable[10] = c.entry10;
    scrollX = 500;
    ResetScroll();
    EXPECT_EQ(scrollX, -640);
    EXPECT_EQ(scrollStep, c.step);
    EXPECT_EQ(fake::Trace({"PrintToScreen"}), c.printed);
  }
}

// Column c lies at c * 32 - scrollX and row r at r * 32, and '.' cells draw nothing. At 100,
// column 3 starts at 96 - 100 = -4 and column 23 at 736 - 100 = 636, while the 'Q' at row 3,
// column 10 lands at 220, 96 as handle 116. At -639, column 1 at 671 is still drawn, one column
// past the one at 639.
TEST_F(Scroll, DrawsTheColumnsInTheWindowThenMovesOn) {
  for (int column = 0; column < mapWidth; ++column) mapRows[0][column] = 'A' + column % 26;
  mapRows[3][10] = 'Q';
  const struct {
    int scrollX;
    const char* draws;
  } cases[] = {
      {-640, "DrawImageAt(640,0,100,1)"},
      {-639, "DrawImageAt(639,0,100,1) DrawImageAt(671,0,101,1)"},
      {100,
       "DrawImageAt(-4,0,103,1) DrawImageAt(28,0,104,1) DrawImageAt(60,0,105,1) "
       "DrawImageAt(92,0,106,1) DrawImageAt(124,0,107,1) DrawImageAt(156,0,108,1) "
       "DrawImageAt(188,0,109,1) DrawImageAt(220,0,110,1) DrawImageAt(252,0,111,1) "
       "DrawImageAt(284,0,112,1) DrawImageAt(316,0,113,1) DrawImageAt(348,0,114,1) "
       "DrawImageAt(380,0,115,1) DrawImageAt(412,0,116,1) DrawImageAt(444,0,117,1) "
       "DrawImageAt(476,0,118,1) DrawImageAt(508,0,119,1) DrawImageAt(540,0,120,1) "
       "DrawImageAt(572,0,121,1) DrawImageAt(604,0,122,1) DrawImageAt(636,0,123,1) "
       "DrawImageAt(220,96,116,1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scrollX);
    fake::kit.calls.clear();
    scrollX = c.scrollX;
    DrawMapAndScroll();
    EXPECT_EQ(fake::Trace({"DrawImageAt"}), c.draws);
    // Each call draws first and then advances scrollX by scrollStep, 2 here.
    EXPECT_EQ(scrollX, c.scrollX + 2);
  }
}

// With scrollX 33, column 1 begins at 32 - 33 = -1 and column 21 at 672 - 33 = 639, so 21 columns
// show. Row 14 sits at y 448.
TEST_F(Scroll, AtScroll33ColumnsOneTo21Show) {
  for (int column = 0; column < mapWidth; ++column) mapRows[14][column] = 'Z';
  scrollX = 33;
  DrawMapAndScroll();
  const std::string draws = fake::Trace({"DrawImageAt"});
  EXPECT_EQ(fake::Count("DrawImageAt"), 21);
  EXPECT_EQ(draws.substr(0, draws.find(' ')), "DrawImageAt(-1,448,125,1)");
  EXPECT_EQ(draws.substr(draws.rfind(' ') + 1), "DrawImageAt(639,448,125,1)");
}

// The test looks up only the top-left point and one point below and right of the ship. The other
// two corners of the box never hit, so a wall there is missed.
TEST_F(Scroll, OnlyTwoCornersOfTheShipsHitBoxMeetWalls) {
  const struct {
    const char* name;
    int scrollX;
    float x, y;
    // Every other cell is reset to '.' before the case runs.
    int row, column;  // the one solid cell
    int hit;
  } cases[] = {
      {"top-left point", 0, 100, 100, 3, 3, 1},
      {"bottom-right point", 0, 100, 100, 4, 4, 1},
      {"top-right corner untested", 0, 100, 100, 3, 4, 0},
      {"bottom-left corner untested", 0, 100, 100, 4, 3, 0},
      {"bottom-right point lies past the box", 0, 80, 100, 4, 4, 1},
      {"bottom-right point in row 14", 0, 100, 437.5f, 14, 4, 1},
      {"bottom-right point below the map", 0, 100, 438, 14, 4, 0},
      {"left of column 0 truncates into it", -440, 363, 100, 4, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(mapRows, '.', sizeof mapRows);
    mapRows[c.row][c.column] = 'M';
    scrollX = c.scrollX;
    player.x = c.x;
    player.y = c.y;
    // For the case at scrollX -440, the ship's map x is 363 - 440 = -77. The lower point still
    // lies left of 0, but integer division truncates toward zero and lands it in column 0.
    EXPECT_EQ(CheckPlayerWall(), c.hit);
  }
  // A wall test only reads the map, so the fake kit records no call.
  EXPECT_EQ(fake::kit.calls.size(), 0u);
}

// At scrollX 10000, past the 312 columns' 9984 pixels, every position reports no wall, even on a
// map that is solid throughout.
TEST_F(Scroll, AFullMapFindsNoWallInTheFormationPhase) {
  std::memset(mapRows, 'M', sizeof mapRows);
  scrollX = 10000;
  for (float x : {0.0f, 300.0f, 608.0f}) {
    player.x = x;
    for (float y : {0.0f, 200.0f, 448.0f}) {
      player.y = y;
      EXPECT_EQ(CheckPlayerWall(), 0) << x << ", " << y;
    }
  }
}

}  // namespace
