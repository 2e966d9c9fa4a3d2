// The enemies' aimed bullets.
#pragma once

#include "actor.h"

constexpr int kBulletSlots = 50;
constexpr int kBulletSize = 12;

extern Actor enemyBullets[kBulletSlots];
extern ImageHandle bulletImages[2];

void FreeEnemyBullets();  // every slot free, with the bullet's size, box and mode
void FireEnemyBullet(float x, float y);
void UpdateEnemyBullets();
