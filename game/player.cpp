// The player's ship and its three shots, and the pictures of the two explosion effects
// that every stage start hands to their records.
#include "player.h"

#include <cstdint>

#include "effects.h"
#include "main.h"
#include "scenes.h"
#include "speed.h"

Actor player;
Actor shots[kShotCount];
int shotCooldown;
ImageHandle shipImages[2];
ImageHandle shotImage;
ImageHandle explosionImages[4];
ImageHandle bigExplosionImages[4];

constexpr float kShipStartX = 0.0f;
constexpr float kShipStartY = 200.0f;
constexpr int kShipSize = 64;
constexpr int kShipHitWidth = 32;
constexpr int kShipHitHeight = 20;
constexpr int kShipPictureFrames = 6;  // frames each of the ship's pictures stays

constexpr int kShotWidth = 64;
constexpr int kShotHeight = 16;
constexpr int kShotHitWidth = 48;
constexpr int kShotHitHeight = 12;
constexpr int kShotSpeed = 10;  // nominal speed of a shot
constexpr int kShotCooldownFrames = 20;
constexpr float kShotEndX = 640.0f;  // a shot past this has left the screen

constexpr int kExplosionPictures = 4;
constexpr int kExplosionSize = 32;
constexpr int kBigExplosionSize = 48;

void LoadPlayerImages() {
  LoadImagePieces("media\\jiki.bmp", 2, 2, 1, kShipSize, kShipSize, shipImages);
  shotImage = LoadImageFile("media\\tama.bmp");
  LoadImagePieces("media\\bakuen.bmp", kExplosionPictures, kExplosionPictures, 1, kExplosionSize,
                  kExplosionSize, explosionImages);
  LoadImagePieces("media\\bakuenj.bmp", kExplosionPictures, kExplosionPictures, 1,
                  kBigExplosionSize, kBigExplosionSize, bigExplosionImages);
}

// Shots still in flight when the last stage ended are freed; the cool-down is not reset,
// so a count-down still running then holds back the next stage's first shot.
void ResetPlayer() {
  SetFields(player, {.x = kShipStartX,
                     .y = kShipStartY,
                     .images = shipImages,
                     .imageCount = 2,
                     .width = kShipSize,
                     .height = kShipSize,
                     .hitWidth = kShipHitWidth,
                     .hitHeight = kShipHitHeight,
                     .damageMode = kOneHit});
  for (Actor& shot : shots) {
    SetFields(shot, {.images = &shotImage,
                     .imageCount = 1,
                     .life = 0,
                     .width = kShotWidth,
                     .height = kShotHeight,
                     .hitWidth = kShotHitWidth,
                     .hitHeight = kShotHitHeight,
                     .damageMode = kOneHit});
  }
  SetFields(explosion, {.images = explosionImages,
                        .imageCount = kExplosionPictures,
                        .life = 0,
                        .width = kExplosionSize,
                        .height = kExplosionSize});
  SetFields(bigExplosion, {.images = bigExplosionImages,
                           .imageCount = kExplosionPictures,
                           .life = 0,
                           .width = kBigExplosionSize,
                           .height = kBigExplosionSize});
}

// Moves the ship by the pad when moving is 1, then clamps and draws it. The ending scenes
// pass 0 and the ship stays put, still animating.
void UpdatePlayer(int moving) {
  const int pad = GetPadBits(kPadKeyboardAndFirstJoypad);
  const float step = moving == 1 ? speedTable[kShipStepSpeed] : 0.0f;
  if (pad & kPadUp) player.y = player.y - step;
  if (pad & kPadDown) player.y = player.y + step;
  if (pad & kPadLeft) player.x = player.x - step;
  if (pad & kPadRight) player.x = player.x + step;

  // Written as "not at least 0" so that a position that is not a number comes back to 0.
  if (!(player.x >= 0.0f)) player.x = 0.0f;
  if (player.x > kShipMaxX) player.x = kShipMaxX;
  if (!(player.y >= 0.0f)) player.y = 0.0f;
  if (player.y > kShipMaxY) player.y = kShipMaxY;

  const uint32_t picture =
      frameCount / kShipPictureFrames % static_cast<uint32_t>(player.imageCount);
  DrawImageAt(static_cast<int>(player.x), static_cast<int>(player.y), player.images[picture], 1);
}

// With fire held a shot leaves every 20 frames; when all three are still in flight the
// launch is lost and the next one still waits the full 20 frames.
static void FireShot() {
  const int pad = GetPadBits(kPadKeyboardAndFirstJoypad);
  if (!(pad & kPadFire) || shotCooldown != 0) return;
  for (Actor& shot : shots) {
    if (shot.life == 0) {
      SetFields(shot, {.x = player.x + kShotOffsetX, .y = player.y + kShotOffsetY, .life = 1});
      break;
    }
  }
  shotCooldown = kShotCooldownFrames;
}

static void MoveShots() {
  for (Actor& shot : shots) {
    if (shot.life <= 0) continue;
    shot.x = shot.x + speedTable[kShotSpeed];
    DrawImageAt(static_cast<int>(shot.x), static_cast<int>(shot.y), shot.images[0], 1);
    if (shot.x > kShotEndX) shot.life = 0;
  }
}

void UpdatePlayerShots() {
  FireShot();
  if (shotCooldown > 0) --shotCooldown;
  MoveShots();
}
