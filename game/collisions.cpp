#include "collisions.h"

int CheckHit(Actor&, Actor&) { return 0; }
int CheckCollisions() { return 0; }
