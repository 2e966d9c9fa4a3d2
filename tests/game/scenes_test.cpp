// The four scenes and their passes: the title's wait, the play pass's order, the walls,
// the formation phase, and the endings' return to the title.
#include "../../game/scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "../../game/bullets.h"
#include "../../game/enemies.h"
#include "../../game/formation.h"
#include "../../game/main.h"
#include "../../game/map.h"
#include "../../game/player.h"
#include "../../game/scroll.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

// Distinct handles, so each trace shows which picture or sound was used.
constexpr ImageHandle kTitle = 1, kBack = 2, kOver = 3, kClear = 4;
constexpr SoundHandle kTitleMusic = 11, kStageMusic = 12, kGameOverSound = 13;

// A stage just begun from the title on an empty map of 20 columns, at 60 frames a second.
class Scenes : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // Loaded pieces get handles from 100 upward, and tile k is 200 + k.
    fake::kit.nextImage = 100;
    titleImage = kTitle;
    backImage = kBack;
    overImage = kOver;
    clearImage = kClear;
    titleMusic = kTitleMusic;
    stageMusic = kStageMusic;
    gameOverSound = kGameOverSound;
    explosionSound = 14;
    hitSound = 16;
    LoadPlayerImages();  // ship 100 and 101, shot 102, explosions 103..106 and 107..110
    LoadEnemyImages();   // formation cells 111..152, bullets 153 and 154
    for (int k = 0; k < kTilePieces; ++k) tileImages[k] = 200 + k;
    for (float& entry : speedTable) entry = 0.0f;
    speedTable[4] = 4.0008f;
    speedTable[10] = 10.002001f;
    std::memset(mapRows, '.', sizeof mapRows);
    mapWidth = 20;
    scrollStep = 2;
    frameCount = 0;
    shotCooldown = 0;
    scene = kSceneTitle;
    RunTitleScene();
    // The title pass has already started the stage: the ship is reset, the scroll is at -640 and
    // the stage music is playing.
    fake::kit.calls.clear();
  }

  // One pass of the main loop, as far as the scenes are concerned.
  void Pass() {
    RunCurrentScene();
    // The frame counter moves after the scene runs, so each pass animates with the counter as it
    // stood at the pass's start.
    ++frameCount;
  }

  static std::string Sounds() {
    return fake::Trace({"GetMilliseconds", "StopSoundHandle", "PlaySoundHandle"});
  }
};

TEST_F(Scenes, TheTitleWaitsForAKeyThenStartsTheStage) {
  // Undoes the title pass SetUp already ran, so this test traces its own.
  fake::Reset();
  scene = kSceneTitle;
  player.x = 300.0f;
  scrollX = 1234;
  enemies[3].life = 1;
  int sceneDuringWait = 0;
  fake::kit.onWaitAnyInput = [&] { sceneDuringWait = scene; };

  RunTitleScene();

  EXPECT_EQ(fake::Trace({"DrawImageAt", "PresentFrame", "WaitAnyInput", "StopSoundHandle",
                         "PlaySoundHandle"}),
            "DrawImageAt(0,0,1,0) PresentFrame() WaitAnyInput() StopSoundHandle(11) "
            "PlaySoundHandle(12,3,1)");
  // The scene still reads title while input is awaited; it changes only once a key has come.
  EXPECT_EQ(sceneDuringWait, kSceneTitle);
  EXPECT_EQ(scene, kScenePlay);
  EXPECT_EQ(player.x, 0.0f);
  EXPECT_EQ(scrollX, -640);
  EXPECT_EQ(enemies[3].life, 0);
}

TEST_F(Scenes, APlayPassDrawsFromTheBackgroundUp) {
  mapRows[0][0] = 'A';
  scrollX = 0;
  enemyBullets[0] = {300.0f, 300.0f, bulletImages, 1, 1, 12, 12, 8, 8, 1, 0, 0, 0};
  Pass();
  EXPECT_EQ(fake::Trace({"DrawImageAt"}),
            "DrawImageAt(0,0,2,0) DrawImageAt(0,200,100,1) DrawImageAt(0,0,200,1) "
            "DrawImageAt(300,300,153,1)");
  EXPECT_EQ(scrollX, 2);
  EXPECT_EQ(scene, kScenePlay);
}

TEST_F(Scenes, AWallEndsTheGame) {
  mapRows[6][0] = 'M';  // under the ship's top-left point once the map has moved on
  scrollX = 0;
  fake::kit.milliseconds = 777;
  Pass();
  // The ship's y of 200 is row 6 of 32-pixel rows, and its x of 0 plus a scroll of 2 is column 0,
  // so the 'M' there counts as a wall.
  EXPECT_EQ(scene, kSceneGameOver);
  EXPECT_EQ(sceneStartTime, 777u);
  // The game-over time is taken from the clock, the stage music stops, and the game-over sound
  // plays once.
  EXPECT_EQ(Sounds(), "GetMilliseconds(0) StopSoundHandle(12) PlaySoundHandle(13,1,1)");
}

TEST_F(Scenes, TheFormationTakesTheStageWhenTheLastColumnHasLeft) {
  mapWidth = 1;
  mapRows[0][0] = 'A';
  scrollX = 30;
  Pass();  // the set-up pass: the last tiles, then the formation
  // With mapWidth 1 the map ends at 32 pixels, so 30 + 2 reaches the end in this pass. The last
  // tile is still drawn at -30.
  EXPECT_EQ(scrollX, kFormationSentinel);
  const std::string setUpPass = fake::Trace({"DrawImageAt"});
  EXPECT_NE(setUpPass.find("DrawImageAt(-30,0,200,1)"), std::string::npos) << setUpPass;
  EXPECT_NE(setUpPass.find("DrawImageAt(400,140,"), std::string::npos) << setUpPass;

  fake::kit.calls.clear();
  std::memset(mapRows, 'M', sizeof mapRows);  // no wall counts in the formation phase
  Pass();
  const std::string nextPass = fake::Trace({"DrawImageAt"});
  // No tile is drawn once the formation holds the stage; the formation moves from y 140 to 138.
  EXPECT_EQ(nextPass.find(",200,1)"), std::string::npos) << nextPass;
  EXPECT_NE(nextPass.find("DrawImageAt(400,138,"), std::string::npos) << nextPass;
  EXPECT_EQ(scrollX, kFormationSentinel);
  EXPECT_EQ(scene, kScenePlay);
}

TEST_F(Scenes, AMapWiderThanTheSentinelKeepsItsPhasesApart) {
  mapWidth = 400;
  scrollX = 9998;
  Pass();  // the map goes on through 10000
  Pass();
  // A scroll position above the sentinel is not taken for the formation phase while the map still
  // has columns left.
  EXPECT_EQ(scrollX, 10002);
  EXPECT_FALSE(IsFormationPhase());
  EXPECT_EQ(scene, kScenePlay);  // no core looked at: its slot holds no cell yet

  // 400 columns of 32 pixels end at 12800, which this pass's step of 2 reaches.
  scrollX = 400 * 32 - 2;
  Pass();  // the set-up pass
  EXPECT_EQ(scrollX, kFormationSentinel);
  EXPECT_TRUE(IsFormationPhase());
  std::memset(mapRows, 'M', sizeof mapRows);
  fake::kit.calls.clear();
  for (int i = 0; i < 10; ++i) Pass();
  EXPECT_EQ(scrollX, kFormationSentinel);
  EXPECT_EQ(scene, kScenePlay);
  // The 'M' tile would be 200 + 12.
  EXPECT_EQ(fake::Trace({"DrawImageAt"}).find(",212,1)"), std::string::npos);  // no "M" tile

  RunTitleScene();  // the next stage starts with the map again
  // Starting from the title puts the map back in charge.
  EXPECT_FALSE(IsFormationPhase());
}

TEST_F(Scenes, TheCoreGoneAndTheShipHitInOnePassEndInGameOver) {
  mapWidth = 1;
  scrollX = 30;
  Pass();
  enemies[kCoreCell].life = 0;
  // The bullet sits inside the ship's hit box in the same pass in which the core is gone.
  enemyBullets[0] = {player.x + 26, player.y + 26, bulletImages, 1, 1, 12, 12, 8, 8, 1, 0, 0, 0};
  fake::kit.calls.clear();
  fake::kit.milliseconds = 50;
  Pass();
  EXPECT_EQ(scene, kSceneGameOver);
  // The hit plays the explosion (14) and ends the game, which stops the stage music and plays the
  // game-over sound (13) again. The stage is not cleared.
  EXPECT_EQ(fake::Trace({"GetMilliseconds", "StopSoundHandle", "PlaySoundHandle"}),
            "GetMilliseconds(0) StopSoundHandle(12) PlaySoundHandle(14,1,1) "
            "GetMilliseconds(0) StopSoundHandle(12) PlaySoundHandle(13,1,1)");
}

TEST_F(Scenes, TheCoreGoneClearsTheStage) {
  mapWidth = 1;
  scrollX = 30;
  Pass();
  enemies[kCoreCell].life = 0;
  fake::kit.calls.clear();
  fake::kit.milliseconds = 60;
  Pass();
  EXPECT_EQ(scene, kSceneClear);
  EXPECT_EQ(sceneStartTime, 60u);
  // Clearing records the time and stops the stage music, with no sound of its own.
  EXPECT_EQ(Sounds(), "GetMilliseconds(0) StopSoundHandle(12)");
}

TEST_F(Scenes, GameOverBurstsFollowOneAnotherAroundTheShip) {
  player.x = 100.0f;
  player.y = 200.0f;
  scene = kSceneGameOver;
  sceneStartTime = 0;
  // A burst is placed at the ship plus each random value minus 32. The draws (0,64) give (68,232)
  // and the draws (64,0) give (132,168), two random values a burst.
  fake::kit.randoms = {0, 64, 64, 0};
  for (int i = 0; i < 17; ++i) Pass();
  std::string expected = "DrawImageAt(0,0,3,0) DrawImageAt(100,200,100,1)";
  EXPECT_EQ(fake::Trace({"DrawImageAt"}).substr(0, expected.size()), expected);
  EXPECT_EQ(fake::Count("GetRandomUpTo"), 4);
  // Each pass draws the game-over picture, the ship and one burst.
  EXPECT_EQ(fake::Count("DrawImageAt"), 17 * 3);
  const std::string draws = fake::Trace({"DrawImageAt"});
  // Pictures by the frame counter, four passes each; the second burst in pass 17.
  EXPECT_NE(draws.find("DrawImageAt(68,232,107,1)"), std::string::npos);
  EXPECT_NE(draws.find("DrawImageAt(68,232,110,1)"), std::string::npos);
  EXPECT_EQ(draws.substr(draws.rfind(' ') + 1), "DrawImageAt(132,168,107,1)");
}

TEST_F(Scenes, TheEndingPicturesReturnToTheTitleAfterMoreThan5000ms) {
  const struct {
    int scene;
    uint32_t start, now;
    bool returns;
  } cases[] = {
      {kSceneGameOver, 1000, 6000, false},
      {kSceneGameOver, 1000, 6001, true},
      {kSceneClear, 1000, 6000, false},
      {kSceneClear, 1000, 6001, true},
      {kSceneGameOver, UINT32_MAX - 99, 4900, false},  // the clock wrapped: 5000 ms
      {kSceneClear, UINT32_MAX - 99, 4901, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " " << c.start << " " << c.now);
    fake::kit.calls.clear();
    scene = c.scene;
    sceneStartTime = c.start;
    fake::kit.milliseconds = c.now;
    Pass();
    // The ending picture is drawn first, even on the pass that leaves.
    EXPECT_EQ(fake::kit.calls.front(),
              c.scene == kSceneGameOver ? "DrawImageAt(0,0,3,0)" : "DrawImageAt(0,0,4,0)");
    // Elapsed time is now - start in unsigned arithmetic. From UINT32_MAX - 99, 4900 gives 5000
    // and stays, while 4901 gives 5001 and returns.
    EXPECT_EQ(scene, c.returns ? kSceneTitle : c.scene);
    // Going back to the title plays the title music (11) and stops nothing.
    EXPECT_EQ(fake::Trace({"PlaySoundHandle", "StopSoundHandle"}) == "PlaySoundHandle(11,3,1)",
              c.returns);
  }
}

}  // namespace
