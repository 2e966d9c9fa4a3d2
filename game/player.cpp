#include "player.h"

Actor player;
Actor shots[kShotCount];
int shotCooldown;
ImageHandle shipImages[2];
ImageHandle shotImage;
ImageHandle explosionImages[4];
ImageHandle bigExplosionImages[4];

void LoadPlayerImages() {}
void ResetPlayer() {}
void UpdatePlayer(int) {}
void UpdatePlayerShots() {}
