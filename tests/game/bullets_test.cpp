// The enemy bullets: their aim in whole tenths, the slot each takes and the bounds that
// free them.
#include "../../game/bullets.h"

#include <gtest/gtest.h>

#include "../../game/enemies.h"
#include "../../game/player.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

// Each test starts with freed enemies and bullets, a cleared recording kit, speed entry 4 set to 4
// pixels and bullet pictures 21 and 22.
class BulletsTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // Entry 4 sets the bullet's speed here: the aim vectors below are 40 tenths long, which is 4.0
    // times ten.
    speedTable[4] = 4.0f;
    bulletImages[0] = 21;
    bulletImages[1] = 22;
    ResetEnemies();
  }

  // Places the ship, fires from (x, y) and returns slot 0. That slot holds the new bullet only if
  // slot 0 was free.
  static Actor& FireFrom(float x, float y, float shipX, float shipY) {
    player.x = shipX;
    player.y = shipY;
    FireEnemyBullet(x, y);
    return enemyBullets[0];
  }
};

TEST_F(BulletsTest, FliesTowardWhereTheShipWasInWholeTenths) {
  // The bullet starts at (310, 110), ten past the firing point on each axis, and aims at the
  // ship's own (190, 160). That is -120 across and 50 down, 130 long, so 40 tenths give
  // -120/130*40 = -36.92 and 50/130*40 = 15.38, each truncated.
  Actor& bullet = FireFrom(300.0f, 100.0f, 190.0f, 160.0f);
  EXPECT_EQ(bullet.life, 1);
  EXPECT_EQ(bullet.x, 310.0f);
  EXPECT_EQ(bullet.y, 110.0f);
  EXPECT_EQ(bullet.images, bulletImages);
  EXPECT_EQ(bullet.aux0, -36);  // -36.92 toward zero
  EXPECT_EQ(bullet.aux1, 15);   // 15.38
  player.x = 0.0f;              // never steered after firing
  UpdateEnemyBullets();
  // It moves by the stored whole tenths, not by the exact aim: 310 - 3.6 and 110 + 1.5.
  EXPECT_FLOAT_EQ(bullet.x, 306.4f);
  EXPECT_FLOAT_EQ(bullet.y, 111.5f);
  // Drawn at the moved position, with truncated coordinates and the first picture.
  EXPECT_EQ(fake::Trace({"DrawImageAt"}), "DrawImageAt(306,111,21,1)");
}

TEST_F(BulletsTest, LevelShotsAndShotsFromTheShipsCornerFlyStraightLeft) {
  struct Case {
    const char* name;
    float shipX;
    float shipY;
  };
  const Case cases[] = {
      {"ship level to the left", 100.0f, 110.0f},
      {"fired from the ship's corner", 110.0f, 110.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs only once per TEST_F, so each case calls it again to start from freed slots.
    SetUp();
    const Actor& bullet = FireFrom(100.0f, 100.0f, c.shipX, c.shipY);
    // Level with the ship the aim is (-10, 0), which gives (-40, 0). From the ship's very corner
    // the distance is zero, and the bullet still flies straight left at full speed.
    EXPECT_EQ(bullet.aux0, -40);
    EXPECT_EQ(bullet.aux1, 0);
  }
}

TEST_F(BulletsTest, TakesTheLowestFreeSlotAndNothingWhenAllFly) {
  enemyBullets[0].life = 1;
  enemyBullets[1].life = 1;
  FireFrom(300.0f, 100.0f, 0.0f, 0.0f);
  EXPECT_EQ(enemyBullets[2].life, 1);
  EXPECT_EQ(enemyBullets[3].life, 0);

  // With every slot flying, the shot finds no slot and no bullet is overwritten.
  for (Actor& bullet : enemyBullets) {
    bullet.life = 1;
    bullet.x = 5.0f;
    bullet.aux0 = 0;
  }
  FireEnemyBullet(300.0f, 100.0f);
  for (const Actor& bullet : enemyBullets) {
    EXPECT_EQ(bullet.x, 5.0f);
    EXPECT_EQ(bullet.aux0, 0);
  }
}

// A bullet stays while its corner lies within 0..640 across and 0..480 down, both ends included.
// It is freed once it is past either end.
TEST_F(BulletsTest, KeepsTheCornerOnScreenBoundsIncluded) {
  struct Case {
    float x;
    float y;
    bool stays;
  };
  const Case cases[] = {
      {0.0f, 100.0f, true},   {640.0f, 100.0f, true},  {100.0f, 0.0f, true},
      {100.0f, 480.0f, true}, {-0.1f, 100.0f, false},  {640.1f, 100.0f, false},
      {100.0f, -0.1f, false}, {100.0f, 480.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetUp();
    Actor& bullet = enemyBullets[5];
    bullet.life = 1;
    bullet.images = bulletImages;
    bullet.x = c.x + 0.5f;  // one move of -5 tenths puts it at (x, y)
    bullet.y = c.y;
    bullet.aux0 = -5;
    bullet.aux1 = 0;
    UpdateEnemyBullets();
    EXPECT_EQ(bullet.life, c.stays ? 1 : 0);
    EXPECT_EQ(fake::Count("DrawImageAt"), 1);  // drawn also in the call that frees it
  }
}

}  // namespace
