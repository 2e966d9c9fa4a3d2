// The map moving across the screen from right to left, its visible tiles, and the test
// of the ship against the solid ones.
#include "scroll.h"

#include "enemies.h"
#include "map.h"
#include "player.h"
#include "speed.h"

int scrollX;
int scrollStep = 2;

constexpr int kScrollStart = -640;  // column 0 just past the right edge
constexpr int kHalfModeScrollStep = 1;
constexpr int kVisibleColumns = 21;  // a part-shown column at each edge
constexpr float kPixelsToCells = 0.03125f;

void ResetScroll() {
  scrollX = kScrollStart;
  if (IsHalfMode()) {
    PrintToScreen("Half Mode");
    scrollStep = kHalfModeScrollStep;
  }
}

// Draws the tiles at the current scroll position, lets the column entering at the right
// edge place its enemies, then moves the map on.
void DrawMapAndScroll() {
  const int firstColumn = scrollX / kTileSize;
  const int offset = scrollX - kTileSize * firstColumn;  // signed like scrollX
  for (int row = 0; row < kMapRows; ++row) {
    for (int j = 0; j < kVisibleColumns; ++j) {
      const int column = firstColumn + j;
      if (!IsSolidCell(row, column)) continue;
      DrawImageAt(j * kTileSize - offset, row * kTileSize, tileImages[mapRows[row][column] - 'A'],
                  1);
    }
  }
  SpawnEnemies();
  scrollX += scrollStep;
}

// The cell under a point in map pixels. Truncation toward zero puts the 31 pixels left of
// column 0 into column 0 as well, and a map author may meet that.
static bool IsSolidAt(float mapX, float mapY) {
  return IsSolidCell(static_cast<int>(mapY * kPixelsToCells),
                     static_cast<int>(mapX * kPixelsToCells));
}

// Only the top-left and bottom-right corners of the ship's hit box meet walls, and the
// bottom-right one lies just outside the box: map authors rely on both.
int CheckPlayerWall() {
  const HitBox box = HitBoxInPicture(player);
  if (IsSolidAt(scrollX + player.x + box.left, player.y + box.top)) return 1;
  if (IsSolidAt(scrollX + player.x + box.right, player.y + box.bottom)) return 1;
  return 0;
}
