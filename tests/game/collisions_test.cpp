// The hit tests: boxes, damage by mode, which record shows the hit, and which slots a
// shot or a bullet is spent on.
#include "../../game/collisions.h"

#include <gtest/gtest.h>

#include "../../game/bullets.h"
#include "../../game/effects.h"
#include "../../game/enemies.h"
#include "../../game/main.h"
#include "../../game/player.h"
#include "../support/fake_kit.h"

namespace {

// The traces below tell the explosion (8) from the hit (9) by these handles.
constexpr SoundHandle kExplosionSound = 8;
constexpr SoundHandle kHitSound = 9;

// Fills an Actor in member order: x, y, images, imageCount (1), life, the picture's width and
// height, the hit box's width and height, the damage mode, then three aux fields set to zero.
Actor Record(float x, float y, int size, int hitSize, int damageMode, int life) {
  return {x, y, nullptr, 1, life, size, size, hitSize, hitSize, damageMode, 0, 0, 0};
}

// A 1 x 1 box at (x, 0) that nothing damages.
Actor Probe(float x) { return Record(x, 0.0f, 1, 1, kNeverDamaged, 1); }

// The ship stands at (0, 200) with a 64 picture and a 32 by 20 box, so its box covers x 16..48 and
// y 222..242. Every shot is freed and given a 64 by 16 picture with a 48 by 12 box; enemies and
// bullets are reset.
class CollisionsTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    explosionSound = kExplosionSound;
    hitSound = kHitSound;
    explosion.life = 0;
    hitFlash.life = 0;
    player = Record(0.0f, 200.0f, 64, 0, kOneHit, 0);
    player.hitWidth = 32;
    player.hitHeight = 20;
    // Record comes first so that life and mode are cleared; the shot's shape is then laid over it.
    for (Actor& shot : shots) shot = Record(0.0f, 0.0f, 0, 0, kOneHit, 0);
    for (Actor& shot : shots) {
      shot.width = 64;
      shot.height = 16;
      shot.hitWidth = 48;
      shot.hitHeight = 12;
    }
    ResetEnemies();
  }

  // FlyShot, PlaceEnemy and FlyBullet set only position, life and mode. The shapes stay those from
  // SetUp and ResetEnemies.
  static Actor& FlyShot(int slot, float x, float y) {
    shots[slot].life = 1;
    shots[slot].x = x;
    shots[slot].y = y;
    return shots[slot];
  }

  static Actor& PlaceEnemy(int slot, float x, float y, int damageMode, int life) {
    enemies[slot].x = x;
    enemies[slot].y = y;
    enemies[slot].damageMode = damageMode;
    enemies[slot].life = life;
    return enemies[slot];
  }

  static Actor& FlyBullet(int slot, float x, float y) {
    enemyBullets[slot].life = 1;
    enemyBullets[slot].x = x;
    enemyBullets[slot].y = y;
    return enemyBullets[slot];
  }
};

// Each box edge is the position plus half the difference or half the sum of the picture and box
// sizes, truncated toward zero. A box holds its start but not its end.
TEST_F(CollisionsTest, HitBoxesAreCentredTruncatedAndOpenOnTheFarSide) {
  struct Case {
    const char* name;
    Actor a;
    float probeX;
    int hit;
  };
  const Case cases[] = {
      // 33 wide with a 20 wide box: the box runs from 6 to 26.
      {"33/20 left of the box", Record(0.0f, 0.0f, 33, 20, 3, 1), 5.0f, 0},
      {"33/20 first pixel", Record(0.0f, 0.0f, 33, 20, 3, 1), 6.0f, 1},
      {"33/20 last pixel", Record(0.0f, 0.0f, 33, 20, 3, 1), 25.0f, 1},
      {"33/20 far edge", Record(0.0f, 0.0f, 33, 20, 3, 1), 26.0f, 0},
      // 12 wide with a 21 wide box: the halves are -4 and 16.
      {"12/21 left of the box", Record(0.0f, 0.0f, 12, 21, 3, 1), -5.0f, 0},
      {"12/21 first pixel", Record(0.0f, 0.0f, 12, 21, 3, 1), -4.0f, 1},
      {"12/21 far edge", Record(0.0f, 0.0f, 12, 21, 3, 1), 16.0f, 0},
      // 6 wide with a 2 wide box: halves 2 and 4, added before truncating.
      {"x -0.5 gives the box 1..3", Record(-0.5f, 0.0f, 6, 2, 3, 1), 1.0f, 1},
      {"x -5.5 gives the box -3..-1", Record(-5.5f, 0.0f, 6, 2, 3, 1), -4.0f, 0},
      {"x -5.5 last pixel", Record(-5.5f, 0.0f, 6, 2, 3, 1), -2.0f, 1},
  };
  // Taken by value so each case can give its own record a height of 1, which meets the probe at y
  // 0.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.a.height = 1;
    c.a.hitHeight = 1;
    Actor probe = Probe(c.probeX);
    EXPECT_EQ(CheckHit(c.a, probe), c.hit);
  }
}

TEST_F(CollisionsTest, BulletOnTheShipEndsTheGameAndExplodesWhereItWas) {
  Actor& bullet = FlyBullet(0, 40.0f, 235.0f);  // box 42..50 against the ship's 16..48
  // A hit on the ship returns 1, frees the bullet and starts a 16-frame explosion at the bullet's
  // own position, not the ship's.
  EXPECT_EQ(CheckCollisions(), 1);
  EXPECT_EQ(bullet.life, 0);
  EXPECT_EQ(explosion.life, 16);
  EXPECT_EQ(explosion.x, 40.0f);
  EXPECT_EQ(explosion.y, 235.0f);

  SetUp();
  FlyBullet(0, 46.0f, 235.0f);  // box from 48: touches the ship's far edge
  // Edges that only meet do not collide, and a miss makes no kit call at all.
  EXPECT_EQ(CheckCollisions(), 0);
  EXPECT_TRUE(fake::kit.calls.empty());
}

// The shot is spent in every case, even on a cell that is never damaged. The cell loses life by
// its mode: a hit it survives plays the hit sound, and a fatal one plays the explosion sound.
TEST_F(CollisionsTest, EachSideTakesDamageByItsMode) {
  struct Case {
    const char* name;
    int damageMode;
    int life;
    int lifeAfter;
    int shotLifeAfter;
    const char* sounds;
  };
  const Case cases[] = {
      {"one hit", kOneHit, 1, 0, 0, "PlaySoundHandle(8,1,1)"},
      {"hit points left", kHitPoints, 2, 1, 0, "PlaySoundHandle(9,1,1)"},
      {"last hit point", kHitPoints, 1, 0, 0, "PlaySoundHandle(8,1,1)"},
      {"never damaged", kNeverDamaged, 1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Actor& shot = FlyShot(0, 100.0f, 110.0f);
    Actor& cell = PlaceEnemy(0, 120.5f, 100.0f, c.damageMode, c.life);
    // A width of 33 lets the flash check below tell the picture's width from the 24-wide hit box.
    cell.width = 33;
    EXPECT_EQ(CheckHit(shot, cell), 1);
    EXPECT_EQ(cell.life, c.lifeAfter);
    EXPECT_EQ(shot.life, c.shotLifeAfter);
    EXPECT_EQ(fake::Trace({"PlaySoundHandle"}), c.sounds);
    if (hitFlash.life > 0) {  // over the whole picture, not the hit box
      EXPECT_EQ(hitFlash.x, 120.5f);
      EXPECT_EQ(hitFlash.width, 33);
      EXPECT_EQ(hitFlash.height, 32);
    }
    if (explosion.life > 0) {
      EXPECT_EQ(explosion.x, 120.5f);
    }
  }
}

// Hit points come off the first record as well, but sounds and effects follow only from the
// second.
TEST_F(CollisionsTest, FirstRecordLosesHitPointsWithoutEffects) {
  Actor a = Record(0.0f, 0.0f, 10, 10, kHitPoints, 1);
  Actor b = Record(0.0f, 0.0f, 10, 10, kNeverDamaged, 1);
  EXPECT_EQ(CheckHit(a, b), 1);
  EXPECT_EQ(a.life, 0);
  EXPECT_TRUE(fake::kit.calls.empty());
}

// Shot 0 overlaps all three enemies. Each shot takes the lowest live overlapping slot and is
// spent, so enemy 6 survives, and the explosion stays where the last kill was.
TEST_F(CollisionsTest, ShotsGoToTheLowestLiveSlotAndAreSpentOnTheirFirstHit) {
  FlyShot(0, 100.0f, 110.0f);
  FlyShot(1, 100.0f, 110.0f);
  PlaceEnemy(2, 120.0f, 100.0f, kOneHit, 1);
  PlaceEnemy(4, 130.0f, 100.0f, kOneHit, 1);
  PlaceEnemy(6, 140.0f, 100.0f, kOneHit, 1);
  EXPECT_EQ(CheckCollisions(), 0);
  EXPECT_EQ(enemies[2].life, 0);  // shot 0
  EXPECT_EQ(enemies[4].life, 0);  // shot 1, passed over by the spent enemy 2
  EXPECT_EQ(enemies[6].life, 1);
  EXPECT_EQ(shots[0].life + shots[1].life, 0);
  EXPECT_EQ(fake::Count("PlaySoundHandle"), 2);
  EXPECT_EQ(explosion.x, 130.0f);
}

// The first shot leaves one hit point and starts a 4-frame flash. The second, from slot 2,
// finishes the cell with the explosion, and both effects are still running afterwards.
TEST_F(CollisionsTest, TwoShotsOnACellWithTwoLives) {
  FlyShot(0, 100.0f, 110.0f);
  FlyShot(2, 100.0f, 110.0f);
  PlaceEnemy(0, 120.0f, 100.0f, kHitPoints, 2);
  CheckCollisions();
  EXPECT_EQ(enemies[0].life, 0);
  EXPECT_EQ(fake::Trace({"PlaySoundHandle"}), "PlaySoundHandle(9,1,1) PlaySoundHandle(8,1,1)");
  EXPECT_EQ(hitFlash.life, 4);
  EXPECT_EQ(explosion.life, 16);
}

// A never-colliding cell neither spends the shot nor makes a sound. The second enemy's box starts
// at 204, past the shot box's end at 156.
TEST_F(CollisionsTest, ShotsPassOverCellsThatNeverCollide) {
  Actor& shot = FlyShot(0, 100.0f, 110.0f);
  PlaceEnemy(0, 120.0f, 100.0f, kNeverCollides, 1);
  PlaceEnemy(1, 200.0f, 100.0f, kOneHit, 1);  // overlaps nothing
  EXPECT_EQ(CheckCollisions(), 0);
  EXPECT_EQ(shot.life, 1);
  EXPECT_TRUE(fake::kit.calls.empty());
}

// Both bullets overlap the ship, but the first hit ends the check. Bullet 7 flies on, and only one
// explosion sound plays.
TEST_F(CollisionsTest, OnlyTheLowestOfTwoBulletsOnTheShipIsSpent) {
  FlyBullet(3, 40.0f, 235.0f);
  FlyBullet(7, 20.0f, 230.0f);
  EXPECT_EQ(CheckCollisions(), 1);
  EXPECT_EQ(enemyBullets[3].life, 0);
  EXPECT_EQ(enemyBullets[7].life, 1);
  EXPECT_EQ(fake::Count("PlaySoundHandle"), 1);
}

// The enemy's box, 14..38 by 214..238, overlaps the ship's, yet CheckCollisions tests no enemy
// against the ship.
TEST_F(CollisionsTest, EnemiesTouchingTheShipHarmNeitherSide) {
  PlaceEnemy(0, 10.0f, 210.0f, kOneHit, 1);
  EXPECT_EQ(CheckCollisions(), 0);
  EXPECT_EQ(enemies[0].life, 1);
  EXPECT_TRUE(fake::kit.calls.empty());
}

}  // namespace
