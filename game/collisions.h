// The hit tests: shots against enemies, enemy bullets against the ship.
#pragma once

#include "actor.h"

HitBox HitBoxOf(const Actor& r);  // the hit box in screen pixels
int CheckHit(Actor& a, Actor& b);
int CheckCollisions();  // 1 when an enemy bullet hit the ship
