// The test pilot's searches and steering, over the game's own records and rules.
#include "pilot.h"

#include <cmath>
#include <map>

#include "game/collisions.h"
#include "game/enemies.h"
#include "game/formation.h"
#include "game/map.h"
#include "game/player.h"
#include "game/scenes.h"
#include "game/scroll.h"
#include "game/speed.h"

namespace pilot {
namespace {

constexpr float kKeysPerPixel = 4.0f;  // planned heights closer than this are one
constexpr float kCoreSlack = 2.0f;     // so near the core's line the ship holds its height

// One planned height of the ship after a pass, and the height it came from.
struct PlannedHeight {
  float y;
  int from;  // key of the height the pass before, -1 at the start
};

int KeyOf(float y) { return static_cast<int>(std::lround(y * kKeysPerPixel)); }

// The map column or row under a pixel, rounded down: the pixels left of column 0 lie
// in no column of the map.
int CellOf(int pixel) { return pixel >= 0 ? pixel / kTileSize : (pixel + 1) / kTileSize - 1; }

// The ship's y from which its shots fly along the middle of the core's row.
float CoreLineY() {
  const Actor& core = enemies[kCoreCell];
  return static_cast<float>(formationY + core.aux2 + core.height / 2) -
         (kShotOffsetY + static_cast<float>(shots[0].height / 2));
}

int CoreMove() {
  const float line = CoreLineY();
  if (player.y > line + kCoreSlack) return kPadUp;
  if (player.y < line - kCoreSlack) return kPadDown;
  return 0;
}

}  // namespace

bool WallStops(int scroll, float x, float y) {
  const int savedScroll = scrollX;
  const Actor savedShip = player;
  scrollX = scroll;
  player.x = x;
  player.y = y;
  const bool stops = CheckPlayerWall() == 1;
  scrollX = savedScroll;
  player = savedShip;
  return stops;
}

bool RockShowsAround(int scroll, float x, float y, int margin) {
  Actor ship = player;
  ship.x = x;
  ship.y = y;
  const HitBox box = HitBoxOf(ship);
  for (int row = CellOf(box.top - margin); row <= CellOf(box.bottom - 1 + margin); ++row) {
    for (int column = CellOf(scroll + box.left - margin);
         column <= CellOf(scroll + box.right - 1 + margin); ++column) {
      if (IsSolidCell(row, column)) return true;
    }
  }
  return false;
}

int ScrollWhereThePassageCloses(const WallTest& stops) {
  const float step = speedTable[kShipStepSpeed];
  const int columns = static_cast<int>(kShipMaxX / step) + 1;
  const int rows = static_cast<int>(kShipMaxY / step) + 1;
  auto at = [rows](long i, long j) { return static_cast<std::size_t>(i * rows + j); };
  std::vector<char> reach(static_cast<std::size_t>(columns) * rows, 0);
  std::vector<char> next(reach.size());
  reach[at(std::lround(player.x / step), std::lround(player.y / step))] = 1;
  const int end = mapWidth * kTileSize;
  for (int scroll = scrollX; scroll < end;) {
    scroll += scrollStep;  // the wall test meets the scroll of after the pass's step
    bool any = false;
    for (int i = 0; i < columns; ++i) {
      for (int j = 0; j < rows; ++j) {
        bool from = false;
        for (int di = -1; di <= 1 && !from; ++di) {
          for (int dj = -1; dj <= 1 && !from; ++dj) {
            const int a = i + di;
            const int b = j + dj;
            from = a >= 0 && a < columns && b >= 0 && b < rows && reach[at(a, b)];
          }
        }
        next[at(i, j)] =
            from && !stops(scroll, static_cast<float>(i) * step, static_cast<float>(j) * step);
        any |= next[at(i, j)];
      }
    }
    if (!any) return scroll;
    reach.swap(next);
  }
  return end;
}

// Every height the ship can hold at its start x, pass by pass, each pass staying or
// moving one step up or down as the game moves it; the first way found to a height is
// kept, and the path is the way to the topmost height left at the map's end.
bool StagePilot::PlanCave() {
  const float step = speedTable[kShipStepSpeed];
  const float x = player.x;
  const int end = mapWidth * kTileSize;
  firstScroll_ = scrollX;
  const int passes = (end - scrollX) / scrollStep;
  std::vector<std::map<int, PlannedHeight>> reach(passes);
  std::map<int, PlannedHeight> before = {{KeyOf(player.y), {player.y, -1}}};
  for (int pass = 0; pass < passes; ++pass) {
    const int wallScroll = scrollX + scrollStep * (pass + 1);
    for (const auto& [fromKey, height] : before) {
      for (const float y : {height.y, height.y - step, height.y + step}) {
        if (y < 0.0f || y > kShipMaxY) continue;
        if (wallScroll < end && WallStops(wallScroll, x, y)) continue;
        reach[pass].try_emplace(KeyOf(y), PlannedHeight{y, fromKey});
      }
    }
    if (reach[pass].empty()) {
      heights_.clear();
      return false;
    }
    before = reach[pass];
  }
  heights_.assign(passes, 0.0f);
  int at = before.begin()->first;
  for (int pass = passes - 1; pass >= 0; --pass) {
    const PlannedHeight& height = reach[pass].at(at);
    heights_[pass] = height.y;
    at = height.from;
  }
  return true;
}

int StagePilot::PadBits() const {
  return kPadFire | (IsFormationPhase() ? CoreMove() : PlannedMove());
}

// Up or down to the height planned for the coming pass; past the plan, neither.
int StagePilot::PlannedMove() const {
  const int pass = (scrollX - firstScroll_) / scrollStep;
  if (pass < 0 || pass >= static_cast<int>(heights_.size())) return 0;
  if (heights_[pass] < player.y) return kPadUp;
  if (heights_[pass] > player.y) return kPadDown;
  return 0;
}

}  // namespace pilot
