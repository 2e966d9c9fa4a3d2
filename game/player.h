// The player's ship and its shots, and the pictures of the two explosion effects.
#pragma once

#include "actor.h"

constexpr int kShotCount = 3;
constexpr int kShipStepSpeed = 4;  // nominal speed of the ship

// The ship may hang 32 pixels past the right and bottom edges of the screen, so its
// bounds are half a picture short of where the whole picture would still show.
constexpr float kShipMaxX = 640 - 32;
constexpr float kShipMaxY = 480 - 32;

constexpr float kShotOffsetX = 24.0f;  // a shot leaves from here, from the ship's top-left corner
constexpr float kShotOffsetY = 32.0f;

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
