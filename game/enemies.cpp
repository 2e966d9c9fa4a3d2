#include "enemies.h"

Actor enemies[kEnemySlots];

void ResetEnemies() {}
void SpawnEnemies() {}
void UpdateEnemies() {}
