// The hit tests: shots against enemies, enemy bullets against the ship.
#pragma once

#include "actor.h"

// A record's hit box in screen pixels: left and top lie inside the box, right and bottom
// are the first pixels outside it.
struct HitBox {
  int left;
  int right;
  int top;
  int bottom;
};

HitBox HitBoxOf(const Actor& r);
int CheckHit(Actor& a, Actor& b);
int CheckCollisions();  // 1 when an enemy bullet hit the ship
