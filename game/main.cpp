// The program from start-up to shut-down: every picture, sound and stage file loaded,
// the speed table measured, then one pass of the main loop a displayed frame.
#include "main.h"

#include "formation.h"
#include "map.h"
#include "patterns.h"
#include "player.h"
#include "scenes.h"
#include "speed.h"

uint32_t frameCount;
ImageHandle titleImage;
ImageHandle clearImage;
ImageHandle overImage;
ImageHandle backImage;
SoundHandle titleMusic;
SoundHandle stageMusic;
SoundHandle gameOverSound;
SoundHandle explosionSound;
SoundHandle shootSound;
SoundHandle hitSound;
SoundHandle gunSound;

constexpr int kExitKitFailed = -1;
constexpr int kExitStageFileUnreadable = 1;
constexpr int kSoundBuffers = 3;

static void LoadScenePictures() {
  titleImage = LoadImageFile("media\\gametitle.bmp");
  clearImage = LoadImageFile("media\\ClearPic.bmp");
  overImage = LoadImageFile("media\\OverPic.bmp");
}

// The shot and gun sounds are held for the whole run though nothing plays them.
static void LoadSounds() {
  titleMusic = OpenSoundFile("media\\Funk Game Loop.mp3", kSoundBuffers);
  stageMusic = OpenSoundFile("media\\Movement Proposition.mp3", kSoundBuffers);
  gameOverSound = OpenSoundFile("media\\bom35.wav", kSoundBuffers);
  explosionSound = OpenSoundFile("media\\don18_c.wav", kSoundBuffers);
  shootSound = OpenSoundFile("media\\shoot22.wav", kSoundBuffers);
  hitSound = OpenSoundFile("media\\hit_p07.wav", kSoundBuffers);
  gunSound = OpenSoundFile("media\\gun11_r.wav", kSoundBuffers);
}

// The readers report their own failures; the program then ends before showing a frame.
int WinMain(void*, void*, char*, int) {
  ChangeWindowMode(0);
  if (StartKit() == -1) return kExitKitFailed;
  LoadScenePictures();
  LoadPlayerImages();
  LoadEnemyImages();
  if (LoadMap("media\\map01.dat", "media\\map01.bmp") == 0) return kExitStageFileUnreadable;
  if (LoadEnemyPatterns("media\\zako01.pat", "media\\zako01.bmp") == 0) {
    return kExitStageFileUnreadable;
  }
  backImage = LoadImageFile("media\\back01.jpg");
  LoadSounds();
  // Timed while drawing still goes to the front buffer, so each present only waits.
  MeasureSpeedTable();
  SetDrawTarget(kDrawTargetBackBuffer);
  PlaySoundHandle(titleMusic, kPlayLooped, kRestart);

  while (ProcessMessage() == 0 && IsKeyDown(kScanEscape) == 0) {
    ClearDrawTarget();
    RunCurrentScene();
    PresentFrame();
    ++frameCount;
  }
  EndKit();
  return 0;
}
