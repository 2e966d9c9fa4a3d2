// The heavy play frame: its state set up once and restored before every pass.
#include "heavy_frame.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "../game/bullets.h"
#include "../game/effects.h"
#include "../game/enemies.h"
#include "../game/main.h"
#include "../game/map.h"
#include "../game/patterns.h"
#include "../game/player.h"
#include "../game/scenes.h"
#include "../game/scroll.h"
#include "figures.h"
#include "headless_host.h"
#include "kit.h"
#include "stage.h"

namespace bench {
namespace {

// Column 40 at the left edge, half shown, so 21 columns cut across the screen.
constexpr int kFirstColumn = 40;
constexpr int kScrollOffset = 16;
constexpr int kVisibleColumns = 21;
// The letters A to Z are cycled through the visible cells.
constexpr int kLetters = 26;

constexpr float kShipX = 288.0f;
constexpr float kShipY = 208.0f;
constexpr float kShotY = 40.0f;  // above every enemy
constexpr float kShotXs[kShotCount] = {40.0f, 200.0f, 360.0f};
constexpr int kFlashSize = 32;
// Enemies in ten columns on the right, bullets in ten on the left, clear of the ship.
constexpr int kGridColumns = 10;
// Enemy i sits at (360 + 26 × (i % 10), 100 + 70 × (i / 10)), so enemy 23 sits at (438, 240).
constexpr float kEnemyLeft = 360.0f, kEnemyTop = 100.0f, kEnemyDx = 26.0f, kEnemyDy = 70.0f;
// Bullet 23 sits at (20 + 24 × 3, 100 + 60 × 2) = (92, 220).
constexpr float kBulletLeft = 20.0f, kBulletTop = 100.0f, kBulletDx = 24.0f, kBulletDy = 60.0f;
constexpr float kExplosionX = 100.0f, kExplosionY = 400.0f;
constexpr int kExplosionLife = 16;
constexpr int kHitFlashLife = 4;

// The game state a play pass changes.
struct PlayState {
  // Copies of the globals a pass writes; Capture and Restore must list the same fields, or passes
  // drift apart.
  Actor ship;
  Actor shotRecords[kShotCount];
  Actor enemyRecords[kEnemySlots];
  Actor bulletRecords[kBulletSlots];
  Actor explosionRecord;
  Actor hitFlashRecord;
  int scroll;
  int cooldown;
  int sceneNumber;
  uint32_t frames;
};

// Captured once, just after PlaceActors, before the checking pass runs.
PlayState heavy;

PlayState Capture() {
  PlayState s;
  s.ship = player;
  std::copy(std::begin(shots), std::end(shots), s.shotRecords);
  std::copy(std::begin(enemies), std::end(enemies), s.enemyRecords);
  std::copy(std::begin(enemyBullets), std::end(enemyBullets), s.bulletRecords);
  s.explosionRecord = explosion;
  s.hitFlashRecord = hitFlash;
  s.scroll = scrollX;
  s.cooldown = shotCooldown;
  s.sceneNumber = scene;
  s.frames = frameCount;
  return s;
}

void Restore(const PlayState& s) {
  player = s.ship;
  std::copy(std::begin(s.shotRecords), std::end(s.shotRecords), shots);
  std::copy(std::begin(s.enemyRecords), std::end(s.enemyRecords), enemies);
  std::copy(std::begin(s.bulletRecords), std::end(s.bulletRecords), enemyBullets);
  explosion = s.explosionRecord;
  hitFlash = s.hitFlashRecord;
  scrollX = s.scroll;
  shotCooldown = s.cooldown;
  scene = s.sceneNumber;
  // The frame count is put back too, so each pass starts at the same count.
  frameCount = s.frames;
}

// The map cell under a point of the ship's picture, as the wall test finds it.
void ClearCellUnder(float shipOffsetX, float shipOffsetY) {
  // The column comes from the scroll plus the ship's x plus the offset, and the row from y, both
  // divided by the tile size.
  const int column = static_cast<int>((scrollX + player.x + shipOffsetX) / kTileSize);
  const int row = static_cast<int>((player.y + shipOffsetY) / kTileSize);
  mapRows[row][column] = '.';
}

void PlaceActors() {
  scene = kScenePlay;
  // The resets come first, so every field not set below keeps its reset value.
  ResetPlayer();
  ResetScroll();
  ResetEnemies();
  scrollX = kFirstColumn * kTileSize + kScrollOffset;
  for (int row = 0; row < kMapRows; ++row) {
    for (int j = 0; j < kVisibleColumns; ++j) {
      // Cell (row 1, column 5) gets (21 + 5) % 26 = 0, which is 'A'.
      mapRows[row][kFirstColumn + j] =
          static_cast<char>('A' + (row * kVisibleColumns + j) % kLetters);
    }
  }
  player.x = kShipX;
  player.y = kShipY;
  const HitBox box = HitBoxInPicture(player);
  // Only the hit box's top-left and bottom-right cells are cleared.
  ClearCellUnder(box.left, box.top);
  ClearCellUnder(box.right, box.bottom);

  for (int i = 0; i < kShotCount; ++i) {
    shots[i].life = 1;
    shots[i].x = kShotXs[i];
    shots[i].y = kShotY;
  }
  for (int i = 0; i < kEnemySlots; ++i) {
    Actor& enemy = enemies[i];
    const int type = i % kEnemyTypes;
    // Each type has two consecutive pictures, chosen by the index modulo kEnemyTypes.
    enemy.images = &enemyImages[type * 2];
    enemy.life = 1;
    enemy.x = kEnemyLeft + kEnemyDx * (i % kGridColumns);
    enemy.y = kEnemyTop + kEnemyDy * (i / kGridColumns);
    enemy.aux0 = type;
    enemy.aux1 = 0;
    // Each enemy starts with the frame count of its type's first pattern step.
    enemy.aux2 = patterns[type][0].frames;
  }
  for (int i = 0; i < kBulletSlots; ++i) {
    Actor& bullet = enemyBullets[i];
    bullet.life = 1;
    bullet.images = bulletImages;
    bullet.x = kBulletLeft + kBulletDx * (i % kGridColumns);
    bullet.y = kBulletTop + kBulletDy * (i / kGridColumns);
    bullet.aux0 = 0;  // standing still
    bullet.aux1 = 0;
  }
  explosion.life = kExplosionLife;
  explosion.x = kExplosionX;
  explosion.y = kExplosionY;
  hitFlash.life = kHitFlashLife;
  hitFlash.x = enemies[0].x;
  hitFlash.y = enemies[0].y;
  hitFlash.width = kFlashSize;
  hitFlash.height = kFlashSize;
}

}  // namespace

bool SetUpHeavyFrame() {
  PlaceActors();
  heavy = Capture();
  // One pass is run as a check, and it leaves the state changed; users restore (RestoreHeavyFrame,
  // RecordHeavyPass) before timing.
  RunPass();
  if (scene != kScenePlay) {
    std::fprintf(stderr, "the heavy frame ended the stage; the set-up is wrong\n");
    return false;
  }
  return true;
}

void RestoreHeavyFrame() { Restore(heavy); }

void RunPass() {
  // The buffer is cleared first, as the main loop does before its scene.
  ClearDrawTarget();
  RunPlayScene();
}

std::vector<kit::DrawnOperation> RecordHeavyPass() {
  std::vector<kit::DrawnOperation> operations;
  Restore(heavy);
  // Recording is on only between these two calls, so only this pass's operations are kept.
  kit::RecordDrawing(&operations);
  RunPass();
  kit::RecordDrawing(nullptr);
  return operations;
}

long CoveredPixels(const std::vector<kit::DrawnOperation>& operations) {
  long pixels = 0;
  for (const kit::DrawnOperation& o : operations) {
    // Overlapping operations are counted twice; the 32 × 32 flash alone adds 1024.
    pixels += static_cast<long>(o.right - o.left) * (o.bottom - o.top);
  }
  return pixels;
}

bool StartHeadlessHeavyFrame() {
  if (!MediaPresent()) return false;
  kit::HeadlessHost::Options options;
  options.captureAudio = false;
  // Static, so the host lasts past this call for the whole program.
  static kit::HeadlessHost host(options);
  kit::InstallHost(&host);
  // The stage is loaded only when the media are present, and the frame is set up only after a
  // successful load.
  return LoadStage() && SetUpHeavyFrame();
}

}  // namespace bench
