// The explosion and the hit flash: one of each at a time.
#pragma once

#include "actor.h"

extern Actor explosion;
extern Actor hitFlash;

void StartExplosion(float x, float y);
void StartHitFlash(float x, float y, int width, int height);
void DrawEffects();
