// The ship and its shots: reset, steering within the bounds, animation, firing and the
// cooldown.
#include "../../game/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../game/effects.h"
#include "../../game/main.h"
#include "../../game/scenes.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

// Only entries 4 and 10 of speedTable are nonzero. The tests show the ship moving 4 per pass and a
// shot moving 10.
class Ship : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    LoadPlayerImages();  // ship pictures 1 and 2, shot 3, explosions 4..7 and 8..11
    for (float& entry : speedTable) entry = 0.0f;
    speedTable[4] = 4.0f;
    speedTable[10] = 10.0f;
    frameCount = 0;
    shotCooldown = 0;
    ResetPlayer();
    // Calls made during set-up are dropped, so each trace holds only what the test itself caused.
    fake::kit.calls.clear();
  }
};

TEST_F(Ship, LoadsItsPicturesInOrder) {
  // SetUp cleared the loading calls, so the pictures are loaded again to be traced.
  fake::Reset();
  LoadPlayerImages();
  EXPECT_EQ(fake::Trace({"LoadImagePieces", "LoadImageFile"}),
            "LoadImagePieces(media\\jiki.bmp,2,2,1,64,64) LoadImageFile(media\\tama.bmp) "
            "LoadImagePieces(media\\bakuen.bmp,4,4,1,32,32) "
            "LoadImagePieces(media\\bakuenj.bmp,4,4,1,48,48)");
}

// ResetPlayer sets the start position, pictures, sizes and hit sizes, and sets every life slot to
// 0 except the ship's. The ship's life, the positions of the shots and bursts, and the cooldown
// are left as they were.
TEST_F(Ship, ResetPlacesTheShipFreesTheShotsAndKeepsTheCooldown) {
  player.x = 300.0f;
  player.y = 10.0f;
  player.life = 3;
  for (Actor& shot : shots) shot.life = 1;
  shots[2].x = 500.0f;
  shots[2].y = 60.0f;
  explosion.life = 5;
  explosion.x = 70.0f;
  bigExplosion.life = 7;
  bigExplosion.y = 80.0f;
  shotCooldown = 7;

  ResetPlayer();

  EXPECT_EQ(player.x, 0.0f);
  EXPECT_EQ(player.y, 200.0f);
  EXPECT_EQ(player.images, shipImages);
  EXPECT_EQ(player.imageCount, 2);
  EXPECT_EQ(player.width, 64);
  EXPECT_EQ(player.hitWidth, 32);
  EXPECT_EQ(player.hitHeight, 20);
  for (const Actor& shot : shots) {
    EXPECT_EQ(shot.life, 0);
    EXPECT_EQ(shot.images, &shotImage);
    EXPECT_EQ(shot.width, 64);
    EXPECT_EQ(shot.height, 16);
    EXPECT_EQ(shot.hitWidth, 48);
    EXPECT_EQ(shot.hitHeight, 12);
  }
  EXPECT_EQ(explosion.life, 0);
  EXPECT_EQ(explosion.images, explosionImages);
  EXPECT_EQ(explosion.imageCount, 4);
  EXPECT_EQ(explosion.width, 32);
  EXPECT_EQ(bigExplosion.life, 0);
  EXPECT_EQ(bigExplosion.images, bigExplosionImages);
  EXPECT_EQ(bigExplosion.imageCount, 4);
  EXPECT_EQ(bigExplosion.height, 48);
  EXPECT_EQ(shotCooldown, 7);
  // What a stage start does not set stays as it was.
  EXPECT_EQ(player.life, 3);
  EXPECT_EQ(shots[2].x, 500.0f);
  EXPECT_EQ(shots[2].y, 60.0f);
  EXPECT_EQ(explosion.x, 70.0f);
  EXPECT_EQ(bigExplosion.y, 80.0f);
}

TEST_F(Ship, MovesByThePadWithinItsBounds) {
  struct Case {
    const char* name;
    float x, y;
    int pad;
    int moving;
    float expectedX, expectedY;
  };
  // The ship is held to x 0..608 and y 0..448. It is clamped even with moving 0, a diagonal is not
  // shortened, and NaN coordinates come back to 0.
  const Case cases[] = {
      {"right", 100, 100, kPadRight, 1, 104, 100},
      {"diagonal takes the full step on both axes", 100, 100, kPadUp | kPadLeft, 1, 96, 96},
      {"right edge", 608, 100, kPadRight, 1, 608, 100},
      {"clamped to the right edge", 606, 100, kPadRight, 1, 608, 100},
      {"left edge", 0, 100, kPadLeft, 1, 0, 100},
      {"clamped to the left edge", 2, 100, kPadLeft, 1, 0, 100},
      {"bottom edge", 100, 448, kPadDown, 1, 100, 448},
      {"top edge", 100, 0, kPadUp, 1, 100, 0},
      {"standing still in the ending scenes", 100, 100, kPadRight | kPadDown, 0, 100, 100},
      {"clamped even when standing still", 700, -5, 0, 0, 608, 0},
      {"not a number comes back to 0", NAN, NAN, kPadRight, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.x = c.x;
    player.y = c.y;
    fake::kit.padBits = c.pad;
    UpdatePlayer(c.moving);
    EXPECT_EQ(player.x, c.expectedX);
    EXPECT_EQ(player.y, c.expectedY);
  }
}

TEST_F(Ship, OppositeDirectionsCancel) {
  // With a step of 4.0008, adding and then taking it away need not give the same bits back, hence
  // the float comparisons.
  speedTable[4] = 4.0008f;
  player.x = 123.4f;
  player.y = 321.7f;
  fake::kit.padBits = kPadUp | kPadDown | kPadLeft | kPadRight;
  UpdatePlayer(1);
  EXPECT_FLOAT_EQ(player.x, 123.4f);
  EXPECT_FLOAT_EQ(player.y, 321.7f);
}

TEST_F(Ship, IsDrawnTruncatedAndAnimatedByTheFrameCounter) {
  player.x = 10.9f;
  player.y = 20.5f;
  // The picture is 1 + (frameCount / 6) % 2: frames 0 and 5 give 1, 6 and 11 give 2, and 12 gives
  // 1 again. The coordinates are truncated, 10.9 to 10 and 20.5 to 20.
  for (uint32_t frame : {0u, 5u, 6u, 11u, 12u, 4294967295u}) {
    frameCount = frame;
    UpdatePlayer(1);
  }
  // 4294967295 / 6 is 715827882, an even number: the first picture.
  EXPECT_EQ(fake::Trace({"DrawImageAt"}),
            "DrawImageAt(10,20,1,1) DrawImageAt(10,20,1,1) DrawImageAt(10,20,2,1) "
            "DrawImageAt(10,20,2,1) DrawImageAt(10,20,1,1) DrawImageAt(10,20,1,1)");
  // The pad is read once on each pass, even though no button is held.
  EXPECT_EQ(fake::Count("GetPadBits"), 6);
}

TEST_F(Ship, HeldFireLaunchesEveryTwentyFramesWhileASlotIsFree) {
  fake::kit.padBits = kPadFire;
  std::vector<int> launches;
  std::vector<int> freedAfter;
  int launchedAt[kShotCount] = {};
  for (int frame = 0; frame < 200; ++frame) {
    int lifeBefore[kShotCount];
    for (int i = 0; i < kShotCount; ++i) lifeBefore[i] = shots[i].life;
    UpdatePlayerShots();
    for (int i = 0; i < kShotCount; ++i) {
      if (lifeBefore[i] == 0 && shots[i].life == 1) {
        // Launched at 0 + 24 and moved 10 in the same pass; y is 200 + 32.
        EXPECT_EQ(shots[i].x, 34.0f);  // the ship's x + 24, moved once already
        EXPECT_EQ(shots[i].y, 232.0f);
        launches.push_back(frame);
        launchedAt[i] = frame;
      }
      if (lifeBefore[i] == 1 && shots[i].life == 0) freedAfter.push_back(frame - launchedAt[i]);
    }
  }
  // With the slots taken by the launches at 0, 20 and 40, the launch due at 60 finds none free. It
  // still starts the cooldown, so the shot freed at 61 is reused only at 80.
  EXPECT_EQ(launches, (std::vector<int>{0, 20, 40, 80, 100, 120, 160, 180}));
  // A shot at 34 reaches 634 after 60 passes and 644 after 61, and only the move past 640 frees
  // it.
  EXPECT_EQ(freedAfter, (std::vector<int>{61, 61, 61, 61, 61, 61}));
}

TEST_F(Ship, ALaunchRefusedForWantOfASlotStillStartsTheCooldown) {
  for (Actor& shot : shots) {
    shot.life = 1;
    shot.x = 100.0f;
  }
  fake::kit.padBits = kPadFire;
  UpdatePlayerShots();
  // The pass that tries to fire sets the cooldown to 19, even though no slot was free.
  EXPECT_EQ(shotCooldown, 19);
  shots[1].life = 0;
  for (int frame = 1; frame < 20; ++frame) UpdatePlayerShots();
  EXPECT_EQ(shots[1].life, 0);
  UpdatePlayerShots();
  // The 19 passes count the cooldown down; the 20th pass launches into the freed slot.
  EXPECT_EQ(shots[1].life, 1);
}

TEST_F(Ship, AShotLeavesOnlyOncePastTheRightEdge) {
  struct Case {
    float x;
    int expectedLife;
    const char* draw;
  };
  // 630 moves to 640 and stays; 630.5 moves to 640.5 and is freed. Either way it is drawn once
  // more, truncated to 640.
  const Case cases[] = {
      {630.0f, 1, "DrawImageAt(640,232,3,1)"},
      {630.5f, 0, "DrawImageAt(640,232,3,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    fake::kit.calls.clear();
    shots[0].life = 1;
    shots[0].x = c.x;
    shots[0].y = 232.0f;
    UpdatePlayerShots();
    EXPECT_EQ(shots[0].life, c.expectedLife);
    EXPECT_EQ(fake::Trace({"DrawImageAt"}), c.draw);
  }
}

}  // namespace
