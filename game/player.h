// The player's ship and its shots, and the pictures of the two explosion effects.
#pragma once

#include "actor.h"

constexpr int kShotCount = 3;

extern Actor player;
extern Actor shots[kShotCount];
extern int shotCooldown;

extern ImageHandle shipImages[2];
extern ImageHandle shotImage;
extern ImageHandle explosionImages[4];
extern ImageHandle bigExplosionImages[4];

void LoadPlayerImages();
void ResetPlayer();
void UpdatePlayer(int moving);
void UpdatePlayerShots();
