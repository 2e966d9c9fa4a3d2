// The one record of everything the game draws and moves: the ship, its shots, the
// enemies and the formation's cells, the enemy bullets and the three effects.
#pragma once

#include "../platform/kit.h"

// How a record takes a hit.
constexpr int kNeverCollides = 0;  // passed over by the shot test
constexpr int kOneHit = 1;         // life becomes 0
constexpr int kHitPoints = 2;      // loses one life a hit, flashing while it lives
constexpr int kNeverDamaged = 3;   // stops what hits it and keeps its life

struct Actor {
  float x;  // left edge of the picture, screen pixels
  float y;  // top edge
  const ImageHandle* images;
  int imageCount;
  int life;  // 0: free slot or idle record
  int width;
  int height;
  int hitWidth;  // the hit box, centred in the picture
  int hitHeight;
  int damageMode;
  int aux0;  // meaning by kind: see the owner of each record
  int aux1;
  int aux2;
};
