// The small enemies: a pool of 50 slots, filled from the map column entering at the
// right edge, each flown by its type's pattern and firing now and then.
//
// An enemy's own integers: aux0 is its pattern type (0 to 7), aux1 the index of the
// step of that pattern it is flying, aux2 the frames left in that step. The formation's
// set-up makes the first 42 slots cells (formation.cpp), with other meanings for these;
// the next stage's reset makes them enemies again.
#include "enemies.h"

#include <cmath>

#include "bullets.h"
#include "main.h"
#include "map.h"
#include "patterns.h"
#include "player.h"
#include "scroll.h"
#include "speed.h"

Actor enemies[kEnemySlots];

constexpr int kEnemySize = 32;
constexpr int kEnemyHitSize = 24;
constexpr int kEnemyPictures = 2;

// An enemy enters on the first pixel beyond the screen's right edge, in the column
// 20 columns to the right of the one at the left edge.
constexpr float kSpawnX = 640.0f;
constexpr int kColumnsAcrossScreen = 20;

constexpr int kFramesPerEnemyPicture = 10;

// An enemy whose corner lies beyond these has left the screen for good.
constexpr float kCullLeft = -32.0f;
constexpr float kCullRight = 650.0f;
constexpr float kCullTop = -32.0f;
constexpr float kCullBottom = 480.0f;

// Each enemy fires when this draw comes up 1: a chance of 1 in 201 a frame.
constexpr int kFireDrawRange = 200;
constexpr int kFireDraw = 1;

void ResetEnemies() {
  for (Actor& enemy : enemies) {
    SetFields(enemy, {.imageCount = kEnemyPictures,
                      .life = 0,
                      .width = kEnemySize,
                      .height = kEnemySize,
                      .hitWidth = kEnemyHitSize,
                      .hitHeight = kEnemyHitSize,
                      .damageMode = kOneHit});
  }
  FreeEnemyBullets();
}

static Actor* FindFreeEnemySlot() {
  for (Actor& enemy : enemies) {
    if (enemy.life == 0) return &enemy;
  }
  return nullptr;
}

// The digits "1" to "8" name the enemy types 0 to 7; every other byte, "9" included,
// places nothing.
static int EnemyTypeOf(char cell) {
  if (cell < '1' || cell >= '1' + kEnemyTypes) return -1;
  return cell - '1';
}

static void PlaceEnemy(Actor& enemy, int type, int row) {
  SetFields(enemy, {.x = kSpawnX,
                    .y = static_cast<float>(row * kTileSize),
                    .images = &enemyImages[type * kEnemyPictures],
                    .life = 1,
                    .aux0 = type,
                    .aux1 = 0,
                    .aux2 = patterns[type][0].frames});
}

// Each map column is looked at once, on the frame its left edge stands just beyond
// the screen's right edge; an enemy that finds no free slot then is lost for good.
void SpawnEnemies() {
  if (scrollX % kTileSize != 0) return;
  const int column = scrollX / kTileSize + kColumnsAcrossScreen;
  if (column < 0 || column >= mapWidth) return;
  for (int row = 0; row < kMapRows; ++row) {
    const int type = EnemyTypeOf(mapRows[row][column]);
    if (type < 0) continue;
    Actor* slot = FindFreeEnemySlot();
    if (slot) PlaceEnemy(*slot, type, row);
  }
}

// Speed code c as pixels a frame: negative codes go left or up.
static float FixedSpeed(int code) { return code >= 0 ? speedTable[code] : -speedTable[-code]; }

static void DrawEnemy(const Actor& enemy) {
  const unsigned picture = frameCount / kFramesPerEnemyPicture % kEnemyPictures;
  DrawImageAt(static_cast<int>(enemy.x), static_cast<int>(enemy.y), enemy.images[picture], 1);
}

// An aimed step heads for the ship's top-left corner, taken afresh every frame; an
// enemy already on that corner has nowhere to head and keeps still.
static void AimAtShip(const Actor& enemy, float speed, float& vx, float& vy) {
  const float dx = player.x - enemy.x;
  const float dy = player.y - enemy.y;
  const float distance = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  if (distance == 0.0f) {
    vx = 0.0f;
    vy = 0.0f;
    return;
  }
  vx = dx / distance * speed;
  vy = dy / distance * speed;
}

static void MoveEnemy(Actor& enemy) {
  const PatternStep& step = patterns[enemy.aux0][enemy.aux1];
  float vx;
  float vy;
  if (step.speedX >= kMinAimedSpeed) {
    AimAtShip(enemy, speedTable[step.speedX / kAimedSpeedDivisor], vx, vy);
  } else {
    vx = FixedSpeed(step.speedX);
    vy = FixedSpeed(step.speedY);
  }
  enemy.x = enemy.x + vx;
  enemy.y = enemy.y + vy;
}

// A step of n frames holds for n + 1 frames; after the type's last step comes its
// first again.
static void AdvanceEnemyStep(Actor& enemy) {
  if (enemy.aux2 > 0) {
    --enemy.aux2;
    return;
  }
  int next = enemy.aux1 + 1;
  if (next >= patternStepCounts[enemy.aux0]) next = 0;
  enemy.aux1 = next;
  enemy.aux2 = patterns[enemy.aux0][next].frames;
}

static void CullEnemy(Actor& enemy) {
  if (enemy.x < kCullLeft || enemy.x > kCullRight || enemy.y < kCullTop || enemy.y > kCullBottom) {
    enemy.life = 0;
  }
}

// Enemies are drawn where the last frame left them, then moved. An enemy culled this
// frame still takes its draw and may fire once from beyond the edge.
void UpdateEnemies() {
  for (Actor& enemy : enemies) {
    if (enemy.life <= 0) continue;
    DrawEnemy(enemy);
    MoveEnemy(enemy);
    AdvanceEnemyStep(enemy);
    CullEnemy(enemy);
    if (GetRandomUpTo(kFireDrawRange) == kFireDraw) FireEnemyBullet(enemy.x, enemy.y);
  }
}
