#include "effects.h"

Actor explosion;
Actor hitFlash;

void StartExplosion(float, float) {}
void StartHitFlash(float, float, int, int) {}
void DrawEffects() {}
