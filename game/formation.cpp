// The formation that takes the stage once the map has scrolled by: 42 cells in the
// first enemy slots, moved together by a table of steps, firing from their gun cells,
// and sinking in explosions once the core is gone.
//
// A cell's own integers: aux0 is its gun flag (1: the cell fires), aux1 and aux2 its x
// and y offset in pixels from the formation's origin (formationX, formationY).
#include "formation.h"

#include <algorithm>
#include <string_view>

#include "bullets.h"
#include "effects.h"
#include "enemies.h"
#include "main.h"
#include "speed.h"

int formationX;
int formationY;
int moveIndex;
int moveFramesLeft;

// Each step holds for frames + 1 updates. A whole pass returns the origin to where
// the formation appears; the bottom row then just reaches the screen's bottom edge.
const MoveStep moveTable[kMoveSteps] = {
    {70, 0, -2}, {144, 0, 2}, {74, 0, -2}, {66, -6, 0}, {66, 6, 0},
    {60, 0, -2}, {20, 0, 2},  {66, -6, 0}, {66, 6, 0},  {50, 0, 2},
    {20, 0, -2}, {66, -6, 0}, {66, 6, 0},  {20, 0, 0},  {10, 0, 2},
};

// Row by row, 7 cells a row: "B" blank, "C" the core, "H" gun, "N" armour, "S" shell.
constexpr char formationLayout[kFormationCells + 1] = "BNNHNHNHNNNNNNSSSNNNNBSSSSCNSSSNNNNHNNHNHN";
ImageHandle formationImages[kFormationCells];

// The table this stage moves by: the built-in one, or in Half Mode the same with
// twice the frames at half the step.
static MoveStep stageMoves[kMoveSteps];

constexpr int kCellSize = 32;
constexpr int kCellHitSize = 20;  // centred: 6 pixels in from each edge
constexpr int kFormationStartX = 400;
constexpr int kFormationStartY = 140;

constexpr int kBulletPieces = 2;

// A live gun cell fires when this draw comes up 1: 1 in 100 a frame, and only while
// the formation is not moving sideways.
constexpr int kGunDrawRange = 99;
constexpr int kGunDraw = 1;

// The beaten formation sinks 2 pixels a frame and shakes 4 pixels to each side,
// with an explosion on one of its cell places every 8 frames.
constexpr unsigned kDebrisPeriod = 8;
constexpr int kSinkStep = 2;
constexpr int kShakeStep = 4;
constexpr unsigned kShakeBit = 4;

namespace {

struct CellKind {
  char letter;
  int damageMode;
  int life;
  int gun;
};

}  // namespace

constexpr CellKind kCellKinds[] = {
    {'B', kNeverCollides, 1, 0}, {'C', kHitPoints, 2, 0}, {'H', kHitPoints, 12, 1},
    {'N', kNeverDamaged, 1, 0},  {'S', kHitPoints, 4, 0},
};

constexpr const CellKind* FindCellKind(char letter) {
  return std::ranges::find(kCellKinds, letter, &CellKind::letter);
}
static_assert(std::ranges::none_of(std::string_view(formationLayout),
                                   [](char letter) {
                                     return FindCellKind(letter) == std::end(kCellKinds);
                                   }),
              "a letter of the layout names no kind of cell");

int LoadEnemyImages() {
  LoadImagePieces("media\\teki01.bmp", kFormationCells, kFormationColumns, kFormationRows,
                  kCellSize, kCellSize, formationImages);
  return LoadImagePieces("media\\tekitama.bmp", kBulletPieces, kBulletPieces, 1, kBulletSize,
                         kBulletSize, bulletImages);
}

// The cell's x and y stay as they were: the formation's first update places it before it
// is drawn or hit.
static void MakeCell(int row, int column) {
  const int k = row * kFormationColumns + column;
  const CellKind& kind = *FindCellKind(formationLayout[k]);
  SetFields(enemies[k], {.images = &formationImages[k],
                         .imageCount = 1,
                         .life = kind.life,
                         .width = kCellSize,
                         .height = kCellSize,
                         .hitWidth = kCellHitSize,
                         .hitHeight = kCellHitSize,
                         .damageMode = kind.damageMode,
                         .aux0 = kind.gun,
                         .aux1 = column * kCellSize,
                         .aux2 = row * kCellSize});
}

static void ChooseStageMoves() {
  const bool half = IsHalfMode();
  if (half) PrintToScreen("Half Mode");
  for (int i = 0; i < kMoveSteps; ++i) {
    stageMoves[i] =
        half ? MoveStep{moveTable[i].frames * 2, moveTable[i].dx / 2, moveTable[i].dy / 2}
             : moveTable[i];
  }
}

// The map's last column has just left the screen: the first 42 enemy slots become the
// cells, whatever still flew in them, and nothing else of the map stage survives.
void SetUpFormation() {
  for (int row = 0; row < kFormationRows; ++row) {
    for (int column = 0; column < kFormationColumns; ++column) MakeCell(row, column);
  }
  for (int k = kFormationCells; k < kEnemySlots; ++k) enemies[k].life = 0;
  formationX = kFormationStartX;
  formationY = kFormationStartY;
  ChooseStageMoves();
  moveIndex = 0;
  moveFramesLeft = stageMoves[0].frames;
  for (Actor& bullet : enemyBullets) bullet.images = bulletImages;
  FreeEnemyBullets();
}

// The cells are placed, drawn and fire from the origin as it stood before this
// update's move, so the hit tests later in the frame meet them where they were drawn.
static void DrawFormationCells() {
  const bool sideways = stageMoves[moveIndex].dx != 0;
  for (int k = 0; k < kFormationCells; ++k) {
    Actor& cell = enemies[k];
    if (cell.life <= 0) continue;
    cell.x = static_cast<float>(formationX + cell.aux1);
    cell.y = static_cast<float>(formationY + cell.aux2);
    DrawImageAt(static_cast<int>(cell.x), static_cast<int>(cell.y), cell.images[0], 1);
    if (cell.aux0 == 1 && !sideways && GetRandomUpTo(kGunDrawRange) == kGunDraw) {
      FireEnemyBullet(cell.x, cell.y);
    }
  }
}

static void AdvanceFormationStep() {
  if (moveFramesLeft > 0) {
    --moveFramesLeft;
    return;
  }
  moveIndex = (moveIndex + 1) % kMoveSteps;
  moveFramesLeft = stageMoves[moveIndex].frames;
}

void UpdateFormation(int moving) {
  DrawFormationCells();
  if (moving == 1) {
    formationX += stageMoves[moveIndex].dx;
    formationY += stageMoves[moveIndex].dy;
  }
  AdvanceFormationStep();
}

int IsCoreDestroyed() { return enemies[kCoreCell].life == 0 ? 1 : 0; }

// The explosion may land on any cell place, live or not, and stays there while the
// formation sinks on under it.
static void StartDebrisExplosion() {
  const int row = GetRandomUpTo(kFormationRows - 1);
  const int column = GetRandomUpTo(kFormationColumns - 1);
  StartExplosion(static_cast<float>(formationX + column * kCellSize),
                 static_cast<float>(formationY + row * kCellSize));
}

void UpdateClearDebris() {
  if (frameCount % kDebrisPeriod == 0) StartDebrisExplosion();
  formationY += kSinkStep;
  formationX += (frameCount & kShakeBit) ? kShakeStep : -kShakeStep;
  UpdateFormation(0);
  DrawEffects();
}
