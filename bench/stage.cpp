// The stage loaded as the game's start-up loads it, for the play-scene benchmarks.
#include "stage.h"

#include <cstdio>

#include "../game/formation.h"
#include "../game/main.h"
#include "../game/map.h"
#include "../game/patterns.h"
#include "../game/player.h"
#include "../game/speed.h"
#include "kit.h"

namespace bench {

namespace {
constexpr int kSoundBuffers = 3;  // as the game opens its sounds
}  // namespace

bool LoadStage() {
  if (StartKit() != 0) {
    std::fprintf(stderr, "the kit does not start\n");
    return false;
  }
  LoadPlayerImages();
  LoadEnemyImages();
  if (LoadMap("media\\map01.dat", "media\\map01.bmp") == 0 ||
      LoadEnemyPatterns("media\\zako01.pat", "media\\zako01.bmp") == 0) {
    std::fprintf(stderr, "the stage files are refused\n");
    return false;
  }
  backImage = LoadImageFile("media\\back01.jpg");
  stageMusic = OpenSoundFile("media\\Movement Proposition.mp3", kSoundBuffers);
  gameOverSound = OpenSoundFile("media\\bom35.wav", kSoundBuffers);
  explosionSound = OpenSoundFile("media\\don18_c.wav", kSoundBuffers);
  hitSound = OpenSoundFile("media\\hit_p07.wav", kSoundBuffers);
  MeasureSpeedTable();
  SetDrawTarget(kDrawTargetBackBuffer);
  return true;
}

}  // namespace bench
