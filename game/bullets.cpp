#include "bullets.h"

Actor enemyBullets[kBulletSlots];
ImageHandle bulletImages[2];

void FireEnemyBullet(float, float) {}
void UpdateEnemyBullets() {}
