// The explosion and the hit flash: one record of each, started where something was hit
// and drawn over everything else for the frames their life counts down.
#include "effects.h"

#include "main.h"

Actor explosion;
Actor hitFlash;

constexpr int kExplosionFrames = 16;
constexpr int kHitFlashFrames = 4;
constexpr unsigned kFramesPerExplosionPicture = 4;

// Multiplied over the struck record, magenta keeps its red and blue and takes away
// its green.
constexpr int kFlashRed = 255;
constexpr int kFlashGreen = 0;
constexpr int kFlashBlue = 255;

// The picture sequence is not restarted: it follows the frame counter.
void StartExplosion(float x, float y) {
  SetFields(explosion, {.x = x, .y = y, .life = kExplosionFrames});
  PlaySoundHandle(explosionSound, kPlayOnce, kRestart);
}

void StartHitFlash(float x, float y, int width, int height) {
  SetFields(hitFlash, {.x = x, .y = y, .life = kHitFlashFrames, .width = width, .height = height});
  PlaySoundHandle(hitSound, kPlayOnce, kRestart);
}

static void DrawExplosion() {
  const unsigned picture =
      frameCount / kFramesPerExplosionPicture % static_cast<unsigned>(explosion.imageCount);
  DrawImageAt(static_cast<int>(explosion.x), static_cast<int>(explosion.y),
              explosion.images[picture], 1);
  --explosion.life;
}

// The far corner is the float sum truncated, not the near corner plus the size: a box
// that starts left of or above the screen comes out a pixel short there.
static void DrawHitFlash() {
  SetBlending(kBlendMultiply, 0);
  const uint32_t color = MakeColorValue(kFlashRed, kFlashGreen, kFlashBlue);
  DrawRectangle(static_cast<int>(hitFlash.x), static_cast<int>(hitFlash.y),
                static_cast<int>(hitFlash.x + hitFlash.width),
                static_cast<int>(hitFlash.y + hitFlash.height), color, 1);
  SetBlending(kBlendPlain, 0);
  --hitFlash.life;
}

void DrawEffects() {
  if (explosion.life > 0) DrawExplosion();
  if (hitFlash.life > 0) DrawHitFlash();
}
