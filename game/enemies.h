// The small enemies: their pool of slots, spawning from the map and flying by pattern.
#pragma once

#include "actor.h"

constexpr int kEnemySlots = 50;

extern Actor enemies[kEnemySlots];

void ResetEnemies();
void SpawnEnemies();
void UpdateEnemies();
