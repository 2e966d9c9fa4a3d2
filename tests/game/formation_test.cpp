// The formation: its cells by letter, its moves and Half Mode, its guns, the core and
// the clear scene's debris.
#include "../../game/formation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../game/bullets.h"
#include "../../game/effects.h"
#include "../../game/enemies.h"
#include "../../game/main.h"
#include "../../game/player.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

constexpr float kNormalEntry10 = 10.002001f;    // a 60-frame display
constexpr float kHalfModeEntry10 = 6.6591215f;  // just slower than 40 frames a second

const ImageHandle kExplosionPictures[4] = {70, 71, 72, 73};

class FormationTest : public testing::Test {
 protected:
  void SetUp() override { StartFormation(kNormalEntry10); }

  // Starts a stage: resets the kit and effects, sets entry 10 of the speed table, gives cell k
  // picture 200 + k, resets enemies and sets the formation up.
  static void StartFormation(float entry10) {
    fake::Reset();
    speedTable[4] = 4.0f;
    speedTable[10] = entry10;
    for (int k = 0; k < kFormationCells; ++k) formationImages[k] = 200 + k;
    bulletImages[0] = 21;
    explosion = {};
    explosion.images = kExplosionPictures;
    explosion.imageCount = 4;
    hitFlash = {};
    frameCount = 0;
    ResetEnemies();
    SetUpFormation();
  }

  // Frees every gun cell, meaning those marked 'H' in formationLayout.
  static void KillGunCells() {
    for (int k = 0; k < kFormationCells; ++k) {
      if (formationLayout[k] == 'H') enemies[k].life = 0;
    }
  }
};

// Each cell takes its mode, life and gun flag from its letter. Its offset from the origin goes in
// aux1 and aux2: column k % 7 and row k / 7, at 32 pixels each.
TEST_F(FormationTest, SetUpMakesTheCellsByTheirLetters) {
  enemies[14].x = 300.0f;
  enemies[14].y = 20.0f;
  SetUpFormation();
  EXPECT_EQ(enemies[14].x, 300.0f);  // placed only by the formation's first update
  EXPECT_EQ(enemies[14].y, 20.0f);
  struct Case {
    int cell;
    int damageMode;
    int life;
    int gun;
  };
  const Case cases[] = {
      {0, kNeverCollides, 1, 0},  // "B"
      {1, kNeverDamaged, 1, 0},   // "N"
      {3, kHitPoints, 12, 1},     // "H"
      {14, kHitPoints, 4, 0},     // "S"
      {26, kHitPoints, 2, 0},     // "C", the core
      {41, kNeverDamaged, 1, 0},  // "N"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const Actor& cell = enemies[c.cell];
    EXPECT_EQ(cell.damageMode, c.damageMode);
    EXPECT_EQ(cell.life, c.life);
    EXPECT_EQ(cell.aux0, c.gun);
    EXPECT_EQ(cell.aux1, c.cell % 7 * 32);
    EXPECT_EQ(cell.aux2, c.cell / 7 * 32);
    EXPECT_EQ(cell.images, &formationImages[c.cell]);
    EXPECT_EQ(cell.imageCount, 1);
    EXPECT_EQ(cell.width, 32);
    EXPECT_EQ(cell.hitWidth, 20);
    EXPECT_EQ(cell.hitHeight, 20);
  }
}

// Setting up frees every slot past the formation's cells and every bullet, restores their shapes,
// and starts no explosion. The origin starts at (400, 140) on step 0 with 70 frames left.
TEST_F(FormationTest, SetUpSweepsAwayWhatFlewOverTheMap) {
  enemies[45].life = 1;
  enemyBullets[12].life = 1;
  enemyBullets[12].images = nullptr;
  SetUpFormation();
  for (int k = kFormationCells; k < kEnemySlots; ++k) EXPECT_EQ(enemies[k].life, 0);
  EXPECT_EQ(enemyBullets[12].life, 0);
  EXPECT_EQ(enemyBullets[12].images, bulletImages);
  EXPECT_EQ(enemyBullets[12].width, 12);
  EXPECT_EQ(fake::Count("PlaySoundHandle"), 0);  // no explosions
  EXPECT_EQ(formationX, 400);
  EXPECT_EQ(formationY, 140);
  EXPECT_EQ(moveIndex, 0);
  EXPECT_EQ(moveFramesLeft, 70);
}

// Each update first places and draws every cell at origin plus offset, then moves the origin. Cell
// 26, at row 3 column 5, draws at (560, 236), cell 41 stands at (592, 300), and the origin then
// rises 2.
TEST_F(FormationTest, FirstUpdateDrawsEveryCellAtTheOriginThenMoves) {
  UpdateFormation(1);
  EXPECT_EQ(fake::Count("DrawImageAt"), kFormationCells);
  EXPECT_EQ(fake::kit.calls.front(), "DrawImageAt(400,140,200,1)");
  EXPECT_NE(fake::Trace({"DrawImageAt"}).find("DrawImageAt(560,236,226,1)"), std::string::npos);
  EXPECT_EQ(enemies[41].x, 592.0f);
  EXPECT_EQ(enemies[41].y, 300.0f);
  EXPECT_EQ(formationX, 400);
  EXPECT_EQ(formationY, 138);
}

// In normal mode step 0 rises 2 per update for 71 updates, ending at 140 - 142 = -2. In Half Mode
// it rises 1 per update for 141 updates, and the frame counts double, so the whole table takes
// 1743 updates instead of 879. The Half Mode start prints one line.
TEST_F(FormationTest, MovesByItsTableAndHalfModeStretchesIt) {
  struct Case {
    const char* name;
    float entry10;
    int firstY;
    int stepZeroUpdates;
    int stepZeroEndY;
    int stepOneFrames;
    int passUpdates;
    int firstFrames;
    int halfModeLines;
  };
  const Case cases[] = {
      {"normal", kNormalEntry10, 138, 71, -2, 144, 879, 70, 0},
      {"Half Mode", kHalfModeEntry10, 139, 141, -1, 288, 1743, 140, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFormation(c.entry10);
    EXPECT_EQ(fake::Count("PrintToScreen"), c.halfModeLines);
    UpdateFormation(1);
    EXPECT_EQ(formationY, c.firstY);
    for (int i = 1; i < c.stepZeroUpdates; ++i) UpdateFormation(1);
    EXPECT_EQ(formationX, 400);
    EXPECT_EQ(formationY, c.stepZeroEndY);
    EXPECT_EQ(moveIndex, 1);
    EXPECT_EQ(moveFramesLeft, c.stepOneFrames);

    int minX = formationX;
    for (int i = c.stepZeroUpdates; i < c.passUpdates; ++i) {
      UpdateFormation(1);
      minX = std::min(minX, formationX);
    }
    EXPECT_EQ(formationX, 400);
    EXPECT_EQ(formationY, 140);
    EXPECT_EQ(moveIndex, 0);
    EXPECT_EQ(moveFramesLeft, c.firstFrames);
    EXPECT_EQ(minX, c.halfModeLines ? 1 : -2);
  }
}

// With 0 the counters still run down and advance the step, but the origin stays where it is.
TEST_F(FormationTest, StandingStillKeepsTheOriginButNotTheCount) {
  for (int i = 0; i < 71; ++i) UpdateFormation(0);
  EXPECT_EQ(formationX, 400);
  EXPECT_EQ(formationY, 140);
  EXPECT_EQ(moveIndex, 1);
  EXPECT_EQ(moveFramesLeft, 144);
}

// Each of the six gun cells draws a random number only on updates whose step, read before the
// update, moves the formation 0 across.
TEST_F(FormationTest, GunCellsDrawOnlyWhileTheFormationIsNotMovingSideways) {
  for (int i = 0; i < 879; ++i) {
    const int step = moveIndex;
    fake::kit.calls.clear();
    UpdateFormation(1);
    const bool sideways = moveTable[step].dx != 0;
    ASSERT_EQ(fake::Count("GetRandomUpTo"), sideways ? 0 : 6) << "update " << i;
  }
}

TEST_F(FormationTest, GunCellFiresFromWhereItIsDrawnOnADrawOfOne) {
  player.x = 0.0f;
  player.y = 200.0f;
  // The random draws go to the gun cells in order. The second cell draws 1 and fires from its
  // place at (560, 140), ten past on each axis.
  fake::kit.randoms = {0, 1};  // the second gun cell, (0, 5)
  UpdateFormation(1);
  EXPECT_EQ(fake::Count("GetRandomUpTo"), 6);
  EXPECT_EQ(enemyBullets[0].life, 1);
  EXPECT_EQ(enemyBullets[0].x, 570.0f);
  EXPECT_EQ(enemyBullets[0].y, 150.0f);
  EXPECT_EQ(enemyBullets[1].life, 0);

  // Freed gun cells neither draw a random number nor are drawn.
  KillGunCells();
  fake::kit.calls.clear();
  UpdateFormation(1);
  EXPECT_EQ(fake::Count("GetRandomUpTo"), 0);
  EXPECT_EQ(fake::Count("DrawImageAt"), kFormationCells - 6);
}

// Only the core cell's life decides: with every other cell freed, the result is still 0.
TEST_F(FormationTest, CoreAloneDecidesTheClear) {
  EXPECT_EQ(IsCoreDestroyed(), 0);
  for (int k = 0; k < kFormationCells; ++k) {
    if (k != kCoreCell) enemies[k].life = 0;
  }
  EXPECT_EQ(IsCoreDestroyed(), 0);
  SetUpFormation();
  enemies[kCoreCell].life = 0;
  EXPECT_EQ(IsCoreDestroyed(), 1);
}

// Every eighth frame by frameCount, an explosion starts at a random cell, its row from
// GetRandomUpTo(5) and its column from GetRandomUpTo(6), and is drawn in the same update. The
// origin sinks 16 every 8 updates and is back at its x after each eighth update. moveFramesLeft
// counts down by one per update.
TEST_F(FormationTest, ClearDebrisSinksShakesAndExplodesEveryEightFrames) {
  KillGunCells();  // their draws would come between the debris draws
  frameCount = 16;
  fake::kit.randoms = {2, 3, 5, 6};
  const int startX = formationX;
  for (int i = 0; i < 16; ++i) {
    fake::kit.calls.clear();
    UpdateClearDebris();
    EXPECT_EQ(fake::Count("PlaySoundHandle"), i % 8 == 0 ? 1 : 0) << i;
    if (i == 0) {  // row 2, column 3 of the place before the sinking
      EXPECT_EQ(explosion.x, 496.0f);
      EXPECT_EQ(explosion.y, 204.0f);
      EXPECT_EQ(fake::Trace({"GetRandomUpTo"}), "GetRandomUpTo(5) GetRandomUpTo(6)");
      EXPECT_EQ(fake::kit.calls.back(), "DrawImageAt(496,204,70,1)");  // drawn at once
    }
    if (i % 8 == 7) {
      EXPECT_EQ(formationX, startX);
      EXPECT_EQ(formationY, 140 + 2 * (i + 1));
    }
    ++frameCount;
  }
  // The second explosion, from draws of 5 and 6, lands at row 5, column 6 of the origin after it
  // has sunk 16.
  EXPECT_EQ(explosion.x, 400.0f + 6 * 32);
  EXPECT_EQ(explosion.y, 140.0f + 16 + 5 * 32);
  EXPECT_EQ(moveFramesLeft, 70 - 16);
}

}  // namespace
