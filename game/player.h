// The player's ship and its shots, and the pictures of the two explosion effects.
#pragma once

#include "actor.h"

constexpr int kPadDown = 0x1;
constexpr int kPadLeft = 0x2;
constexpr int kPadRight = 0x4;
constexpr int kPadUp = 0x8;
constexpr int kPadFire = 0x10;
constexpr int kPadKeyboardAndFirstJoypad = 0x1001;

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
