// The hit tests of each play pass: the ship's shots against the enemies or the
// formation's cells, and the enemy bullets against the ship, with the damage each
// record's mode takes and the flash or explosion that shows it.
#include "collisions.h"

#include "bullets.h"
#include "effects.h"
#include "enemies.h"
#include "player.h"

// The halves are added to the float position before truncating, which is not the
// same as adding them to the truncated position (-0.5 + 2 gives 1, not 2).
HitBox HitBoxOf(const Actor& r) {
  const HitBox inside = HitBoxInPicture(r);
  return {static_cast<int>(r.x + static_cast<float>(inside.left)),
          static_cast<int>(r.x + static_cast<float>(inside.right)),
          static_cast<int>(r.y + static_cast<float>(inside.top)),
          static_cast<int>(r.y + static_cast<float>(inside.bottom))};
}

static bool Overlap(const HitBox& a, const HitBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

static void TakeDamage(Actor& r) {
  if (r.damageMode == kOneHit) {
    r.life = 0;
  } else if (r.damageMode == kHitPoints) {
    --r.life;
  }
}

// Only the second record of the pair shows what it took: a flash while it lives on,
// an explosion once it is gone.
int CheckHit(Actor& a, Actor& b) {
  if (!Overlap(HitBoxOf(a), HitBoxOf(b))) return 0;
  TakeDamage(a);
  TakeDamage(b);
  if (b.damageMode == kHitPoints && b.life > 0) StartHitFlash(b.x, b.y, b.width, b.height);
  if (b.life == 0) StartExplosion(b.x, b.y);
  return 1;
}

static bool CanCollide(const Actor& r) { return r.life > 0 && r.damageMode != kNeverCollides; }

// Each shot is spent on its first hit, so among the enemies it overlaps the lowest
// slot takes it.
static void CheckShotsAgainstEnemies() {
  for (Actor& enemy : enemies) {
    for (Actor& shot : shots) {
      if (CanCollide(enemy) && CanCollide(shot)) CheckHit(shot, enemy);
    }
  }
}

static int CheckBulletsAgainstShip() {
  for (Actor& bullet : enemyBullets) {
    if (bullet.life > 0 && CheckHit(player, bullet)) return 1;
  }
  return 0;
}

int CheckCollisions() {
  CheckShotsAgainstEnemies();
  return CheckBulletsAgainstShip();
}
