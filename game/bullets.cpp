// The enemies' bullets: 50 slots, each fired toward the ship and flying straight on at
// the velocity it was given until it leaves the screen.
//
// A bullet's own integers: aux0 and aux1 are its x and y velocity in tenths of a pixel
// a frame; aux2 is not used.
#include "bullets.h"

#include <cmath>

#include "player.h"
#include "speed.h"

Actor enemyBullets[kBulletSlots];
ImageHandle bulletImages[2];

constexpr int kBulletHitSize = 8;  // centred: 2 pixels in from each edge

// A bullet leaves from the middle of its 32 x 32 shooter.
constexpr float kMuzzleOffset = 10.0f;
constexpr int kBulletSpeed = 4;  // the speed table's entry
// Velocities are kept in whole tenths of a pixel a frame.
constexpr float kTenthsPerPixel = 10.0f;
constexpr double kPixelsPerTenth = 0.1;
constexpr float kScreenRight = 640.0f;
constexpr float kScreenBottom = 480.0f;

namespace {

struct Velocity {
  int x;  // tenths of a pixel a frame
  int y;
};

}  // namespace

void FreeEnemyBullets() {
  for (Actor& bullet : enemyBullets) {
    SetFields(bullet, {.imageCount = 1,
                       .life = 0,
                       .width = kBulletSize,
                       .height = kBulletSize,
                       .hitWidth = kBulletHitSize,
                       .hitHeight = kBulletHitSize,
                       .damageMode = kOneHit});
  }
}

// The bullet keeps, for good, the line toward the ship's top-left corner as it is at
// the moment of firing. One fired from exactly that corner has no line and flies
// straight to the left.
static Velocity AimFrom(float x, float y) {
  const float dx = player.x - x;
  const float dy = player.y - y;
  const float distance = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  const float speed = speedTable[kBulletSpeed];
  if (distance == 0.0f) return {static_cast<int>(-(speed * kTenthsPerPixel)), 0};
  return {static_cast<int>(dx / distance * speed * kTenthsPerPixel),
          static_cast<int>(dy / distance * speed * kTenthsPerPixel)};
}

void FireEnemyBullet(float x, float y) {
  for (Actor& bullet : enemyBullets) {
    if (bullet.life != 0) continue;
    const float startX = x + kMuzzleOffset;
    const float startY = y + kMuzzleOffset;
    const Velocity velocity = AimFrom(startX, startY);
    SetFields(bullet, {.x = startX,
                       .y = startY,
                       .images = bulletImages,
                       .life = 1,
                       .aux0 = velocity.x,
                       .aux1 = velocity.y});
    return;
  }
}

// The bounds hold the bullet's top-left corner, so a bullet leaving by the left or top
// goes while most of it still shows, and one leaving by the right or bottom only once
// it has wholly gone.
static bool IsBulletOnScreen(const Actor& bullet) {
  return bullet.x >= 0.0f && bullet.x <= kScreenRight && bullet.y >= 0.0f &&
         bullet.y <= kScreenBottom;
}

void UpdateEnemyBullets() {
  for (Actor& bullet : enemyBullets) {
    if (bullet.life <= 0) continue;
    bullet.x = bullet.x + static_cast<float>(bullet.aux0 * kPixelsPerTenth);
    bullet.y = bullet.y + static_cast<float>(bullet.aux1 * kPixelsPerTenth);
    DrawImageAt(static_cast<int>(bullet.x), static_cast<int>(bullet.y), bullet.images[0], 1);
    if (!IsBulletOnScreen(bullet)) bullet.life = 0;
  }
}
