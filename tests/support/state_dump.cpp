// The state dump's line, built from the game's own records.
#include "state_dump.h"

#include <cstdio>

#include "game/bullets.h"
#include "game/enemies.h"
#include "game/main.h"
#include "game/player.h"
#include "game/scenes.h"
#include "game/scroll.h"
#include "host.h"

namespace dump {
namespace {

// Lists the slots with life above zero as runs of indices: live slots 0, 1, 2 and 5 give
// "[0-2,5]", and none gives "[]".
std::string LiveSlots(const Actor* slots, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (slots[i].life <= 0) continue;
    // The run ends at the first dead slot or at `count`.
    int last = i;
    while (last + 1 < count && slots[last + 1].life > 0) ++last;
    if (!list.empty()) list += ',';
    list += std::to_string(i);
    if (last > i) list += '-' + std::to_string(last);
    // Skipping to the run's end keeps its indices from being listed twice.
    i = last;
  }
  return "[" + list + "]";
}

uint32_t Checksum(const uint32_t* frame) {
  uint32_t hash = 2166136261u;  // FNV-1a
  // `frame` must hold a whole screen of pixels.
  for (int i = 0; i < kit::kScreenWidth * kit::kScreenHeight; ++i) {
    hash = (hash ^ frame[i]) * 16777619u;
  }
  return hash;
}

}  // namespace

std::string StateLine(const uint32_t* frame) {
  // snprintf cuts a longer line at 512 bytes rather than overflowing.
  char line[512];
  std::snprintf(
      line, sizeof line,
      "frame=%u scene=%d scrollX=%d ship=(%.3f,%.3f) shots=%s enemies=%s bullets=%s pixels=%08x\n",
      frameCount, scene, scrollX, player.x, player.y, LiveSlots(shots, kShotCount).c_str(),
      LiveSlots(enemies, kEnemySlots).c_str(), LiveSlots(enemyBullets, kBulletSlots).c_str(),
      Checksum(frame));
  return line;
}

}  // namespace dump
