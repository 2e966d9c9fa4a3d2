// The enemies: reset, spawning from the map, flight by pattern, culling, drawing and
// firing.
#include "../../game/enemies.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../../game/bullets.h"
#include "../../game/main.h"
#include "../../game/map.h"
#include "../../game/patterns.h"
#include "../../game/player.h"
#include "../../game/scroll.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

// A map of 30 empty columns, a speed table in whole pixels (entry i moves i pixels)
// and empty patterns.
class EnemiesTest : public testing::Test {
 protected:
  // Entry i of the speed table moves i pixels, enemy type t uses pictures 100 + 2t and 101 + 2t,
  // and the ship waits at (0, 200).
  void SetUp() override {
    fake::Reset();
    std::memset(mapRows, '.', sizeof mapRows);
    mapWidth = 30;
    for (int i = 0; i < kSpeedCount; ++i) speedTable[i] = static_cast<float>(i);
    for (auto& type : patterns) {
      for (PatternStep& step : type) step = {};
    }
    for (int& count : patternStepCounts) count = 0;
    for (int i = 0; i < kEnemyTypes * 2; ++i) enemyImages[i] = 100 + i;
    frameCount = 0;
    player.x = 0.0f;
    player.y = 200.0f;
    ResetEnemies();
  }

  // An enemy of type 0 standing at (x, y) at the start of its step 0.
  static Actor& PlaceAt(int slot, float x, float y) {
    // aux0 holds the type, aux1 the step and aux2 the frames left in that step, as SpawnEnemies
    // sets them.
    Actor& enemy = enemies[slot];
    enemy.life = 1;
    enemy.images = &enemyImages[0];
    enemy.x = x;
    enemy.y = y;
    enemy.aux0 = 0;
    enemy.aux1 = 0;
    enemy.aux2 = patterns[0][0].frames;
    return enemy;
  }

  static int LiveEnemies() {
    int live = 0;
    for (const Actor& enemy : enemies) live += enemy.life > 0;
    return live;
  }
};

// ResetEnemies frees every slot and gives it the enemy or bullet shape and mode. It leaves
// position and the aux fields as they were.
TEST_F(EnemiesTest, ResetGivesEverySlotTheEnemyAndBulletShapes) {
  enemies[7] = {1.0f, 2.0f, nullptr, 1, 12, 32, 32, 20, 20, 3, 1, 64, 96};  // a former cell
  enemyBullets[9].life = 1;
  enemyBullets[9].x = 5.0f;
  enemyBullets[9].aux0 = -40;
  ResetEnemies();
  for (const Actor& enemy : enemies) {
    EXPECT_EQ(enemy.life, 0);
    EXPECT_EQ(enemy.imageCount, 2);
    EXPECT_EQ(enemy.width, 32);
    EXPECT_EQ(enemy.height, 32);
    EXPECT_EQ(enemy.hitWidth, 24);
    EXPECT_EQ(enemy.hitHeight, 24);
    EXPECT_EQ(enemy.damageMode, kOneHit);
  }
  for (const Actor& bullet : enemyBullets) {
    EXPECT_EQ(bullet.life, 0);
    EXPECT_EQ(bullet.imageCount, 1);
    EXPECT_EQ(bullet.width, 12);
    EXPECT_EQ(bullet.hitWidth, 8);
    EXPECT_EQ(bullet.damageMode, kOneHit);
  }
  // What a stage start does not set stays as it was.
  EXPECT_EQ(enemies[7].x, 1.0f);
  EXPECT_EQ(enemies[7].y, 2.0f);
  EXPECT_EQ(enemies[7].aux1, 64);
  EXPECT_EQ(enemyBullets[9].x, 5.0f);
  EXPECT_EQ(enemyBullets[9].aux0, -40);
}

// At scroll -640, column 0 enters at x 640. Row 5 puts the enemy at y 160, digit 3 is type 2 with
// pictures from entry 4, and it starts step 0 with that step's 7 frames.
TEST_F(EnemiesTest, SpawnsTheEnteringColumnOnTheFirstFrame) {
  mapRows[5][0] = '3';
  patterns[2][0].frames = 7;
  scrollX = -640;
  SpawnEnemies();
  const Actor& enemy = enemies[0];
  EXPECT_EQ(enemy.life, 1);
  EXPECT_EQ(enemy.x, 640.0f);
  EXPECT_EQ(enemy.y, 160.0f);
  EXPECT_EQ(enemy.images, &enemyImages[4]);
  EXPECT_EQ(enemy.aux0, 2);
  EXPECT_EQ(enemy.aux1, 0);
  EXPECT_EQ(enemy.aux2, 7);
  EXPECT_EQ(LiveEnemies(), 1);
}

// A column is read only when scroll + 640 is a multiple of 32, and it is then column (scroll +
// 640) / 32. So -608 reads 1, 288 reads 29, and 320 reads 30, which is not below mapWidth 30.
// -639, -638 and 33 read nothing.
TEST_F(EnemiesTest, LooksAtAColumnOnlyWhenItEntersInsideTheMap) {
  struct Case {
    int scrollX;
    int digitColumn;
    bool placed;
  };
  const Case cases[] = {
      {-639, 0, false}, {-638, 1, false}, {-608, 1, true},  {0, 20, true},
      {33, 21, false},  {288, 29, true},  {320, 30, false},  // column 30 lies past the map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollX);
    ResetEnemies();
    std::memset(mapRows, '.', sizeof mapRows);
    mapRows[2][c.digitColumn] = '1';
    scrollX = c.scrollX;
    SpawnEnemies();
    EXPECT_EQ(LiveEnemies(), c.placed ? 1 : 0);
  }
}

// Of the seven rows in column 10, only '1' (type 0, row 5) and '8' (type 7, pictures from entry
// 14) become enemies, taking slots in row order.
TEST_F(EnemiesTest, PlacesOnlyTheDigitsOneToEight) {
  const char cells[] = {'0', '9', 'A', ' ', '\x80', '1', '8'};
  for (int row = 0; row < 7; ++row) mapRows[row][10] = cells[row];
  scrollX = -320;
  SpawnEnemies();
  EXPECT_EQ(LiveEnemies(), 2);
  EXPECT_EQ(enemies[0].aux0, 0);
  EXPECT_EQ(enemies[0].y, 160.0f);
  EXPECT_EQ(enemies[1].aux0, 7);
  EXPECT_EQ(enemies[1].images, &enemyImages[14]);
}

// Rows are read top down into the lowest free slots. With only slot 17 free, row 2 takes it and
// row 9 is dropped.
TEST_F(EnemiesTest, FillsTheLowestFreeSlotsAndLosesWhatFindsNone) {
  for (Actor& enemy : enemies) enemy.life = 1;
  enemies[17].life = 0;
  mapRows[2][0] = '4';
  mapRows[9][0] = '5';
  scrollX = -640;
  SpawnEnemies();
  EXPECT_EQ(enemies[17].aux0, 3);  // the upper row took the one free slot
  EXPECT_EQ(LiveEnemies(), 50);
  enemies[30].life = 0;
  // -638 is no column's entry point, so the freed slot stays empty.
  scrollX = -638;
  SpawnEnemies();  // the lost enemy does not come back
  EXPECT_EQ(enemies[30].life, 0);
}

// Positions after each update of an enemy flying the given steps from (100, 100).
struct FlightCase {
  const char* name;
  int stepCount;
  PatternStep steps[3];
  std::vector<std::pair<float, float>> path;
};

// A step of 1 frame moves twice, and steps of 0 or -5 frames move once; then the list starts over.
// With no steps the enemy keeps still.
TEST_F(EnemiesTest, FliesEachStepForItsFramesAndStartsOver) {
  const FlightCase cases[] = {
      {"fixed steps cycle",
       2,
       {{1, 2, 0}, {0, 0, -3}},
       {{102, 100}, {104, 100}, {104, 97}, {106, 97}, {108, 97}, {108, 94}}},
      {"negative frames last one frame",
       2,
       {{-5, -1, 1}, {0, 4, 0}},
       {{99, 101}, {103, 101}, {102, 102}}},
      {"one step repeats", 1, {{0, 19, -19}}, {{119, 81}, {138, 62}}},
      {"no steps stand still", 0, {}, {{100, 100}, {100, 100}}},
  };
  for (const FlightCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    patternStepCounts[0] = c.stepCount;
    for (int j = 0; j < 3; ++j) patterns[0][j] = c.steps[j];
    Actor& enemy = PlaceAt(0, 100.0f, 100.0f);
    for (const auto& [x, y] : c.path) {
      UpdateEnemies();
      EXPECT_FLOAT_EQ(enemy.x, x);
      EXPECT_FLOAT_EQ(enemy.y, y);
    }
  }
}

// A speedX of 20 or more aims at the ship using speed entry speedX / 100, truncated: 20 gives
// entry 0, 100 entry 1, 599 entry 5 and 1999 entry 19. The ship is 30 across and 40 down, so entry
// 5 moves (3, 4).
TEST_F(EnemiesTest, AimedStepsHeadForTheShipAtTheirHundredsSpeed) {
  struct Case {
    int speedX;
    float x;
    float y;
  };
  const Case cases[] = {
      {19, 119.0f, 107.0f},  // still a fixed step, which takes its speedY
      {20, 100.0f, 100.0f},  // aimed at entry 0: keeps still
      {100, 100.6f, 100.8f}, {599, 103.0f, 104.0f}, {1999, 111.4f, 115.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedX);
    SetUp();
    player.x = 130.0f;
    player.y = 140.0f;  // 30 across and 40 down: 50 away
    patternStepCounts[0] = 1;
    patterns[0][0] = {5, c.speedX, 7};  // aimed steps pay no heed to the 7
    Actor& enemy = PlaceAt(0, 100.0f, 100.0f);
    UpdateEnemies();
    EXPECT_FLOAT_EQ(enemy.x, c.x);
    EXPECT_FLOAT_EQ(enemy.y, c.y);
  }
}

// At zero distance an aimed enemy keeps still, unlike a bullet. Once the ship is 3 to the left,
// the enemy moves the full entry 5 leftward.
TEST_F(EnemiesTest, AimedEnemyOnTheShipsCornerKeepsStill) {
  player.x = 100.0f;
  player.y = 100.0f;
  patternStepCounts[0] = 1;
  patterns[0][0] = {5, 500, 0};
  Actor& enemy = PlaceAt(0, 100.0f, 100.0f);
  UpdateEnemies();
  EXPECT_EQ(enemy.x, 100.0f);
  EXPECT_EQ(enemy.y, 100.0f);
  player.x = 97.0f;  // once the ship moves on, the enemy follows
  UpdateEnemies();
  EXPECT_FLOAT_EQ(enemy.x, 95.0f);
  EXPECT_FLOAT_EQ(enemy.y, 100.0f);
}

// Enemies with no steps stay put, so this checks only the bounds. An enemy is freed below -32 or
// past 650 across, and below -32 or past 480 down.
TEST_F(EnemiesTest, FreesOnlyEnemiesStrictlyBeyondTheBounds) {
  struct Case {
    float x;
    float y;
    bool stays;
  };
  const Case cases[] = {
      {-32.0f, 0.0f, true}, {-32.5f, 0.0f, false}, {650.0f, 0.0f, true}, {650.5f, 0.0f, false},
      {0.0f, -32.0f, true}, {0.0f, -32.5f, false}, {0.0f, 480.0f, true}, {0.0f, 480.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetUp();
    Actor& enemy = PlaceAt(0, c.x, c.y);
    UpdateEnemies();
    EXPECT_EQ(enemy.life, c.stays ? 1 : 0);
  }
}

// Each update draws before it moves, at truncated coordinates (-0.5 gives 0), using picture
// (frameCount / 10) % 2 of the type.
TEST_F(EnemiesTest, DrawsWhereItStoodAndAlternatesEveryTenFrames) {
  patternStepCounts[0] = 1;
  patterns[0][0] = {0, 3, 0};
  PlaceAt(4, 100.7f, -0.5f);
  const std::pair<uint32_t, const char*> frames[] = {
      {9, "DrawImageAt(100,0,100,1)"},
      {10, "DrawImageAt(103,0,101,1)"},
      {20, "DrawImageAt(106,0,100,1)"},
  };
  for (const auto& [frame, drawn] : frames) {
    fake::kit.calls.clear();
    frameCount = frame;
    UpdateEnemies();
    EXPECT_EQ(fake::Trace({"DrawImageAt"}), drawn);
  }
}

// Each live enemy draws GetRandomUpTo(200) in slot order. Slot 3 draws 1 and fires, slot 8 draws 0
// and does not, and slot 3 fires even though it is freed for standing past 650.
TEST_F(EnemiesTest, EveryActiveEnemyDrawsANumberEvenWhenFreedThisFrame) {
  speedTable[4] = 4.0f;
  PlaceAt(3, 651.0f, 100.0f);  // culled in this update
  PlaceAt(8, 300.0f, 100.0f);
  fake::kit.randoms = {1, 0};
  UpdateEnemies();
  EXPECT_EQ(fake::Trace({"GetRandomUpTo"}), "GetRandomUpTo(200) GetRandomUpTo(200)");
  EXPECT_EQ(enemies[3].life, 0);
  EXPECT_EQ(enemyBullets[0].life, 1);  // fired from beyond the right edge
  EXPECT_EQ(enemyBullets[0].x, 661.0f);
  EXPECT_EQ(enemyBullets[1].life, 0);
}

}  // namespace
