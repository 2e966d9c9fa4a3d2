// The hit tests: shots against enemies, enemy bullets against the ship.
#pragma once

#include "actor.h"

int CheckHit(Actor& a, Actor& b);
int CheckCollisions();  // 1 when an enemy bullet hit the ship
