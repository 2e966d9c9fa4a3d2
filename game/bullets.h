// The enemies' aimed bullets.
#pragma once

#include "actor.h"

constexpr int kBulletSlots = 50;

extern Actor enemyBullets[kBulletSlots];
extern ImageHandle bulletImages[2];

void FireEnemyBullet(float x, float y);
void UpdateEnemyBullets();
