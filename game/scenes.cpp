// The four scenes, one pass of which runs each frame: the title waiting for a key, the
// stage being played, and the game-over and clear pictures that return to the title.
#include "scenes.h"

#include "bullets.h"
#include "collisions.h"
#include "effects.h"
#include "enemies.h"
#include "formation.h"
#include "main.h"
#include "map.h"
#include "player.h"
#include "scroll.h"

int scene = kSceneTitle;
uint32_t sceneStartTime;
Actor bigExplosion;

// Set in the pass in which the last map column leaves the screen and held to the end of
// the stage. scrollX alone cannot tell the phases apart on a map so wide that its scroll
// passes the formation sentinel while the map still lasts.
static bool formationPhase;

constexpr uint32_t kEndingMilliseconds = 5000;  // the return needs more than this
constexpr int kBurstFrames = 16;
constexpr int kBurstSpread = 64;  // a burst's corner lies up to 32 px off the ship's
constexpr int kBurstPictureFrames = 4;

void RunTitleScene() {
  DrawImageAt(0, 0, titleImage, 0);
  PresentFrame();
  WaitAnyInput();
  scene = kScenePlay;
  formationPhase = false;
  ResetPlayer();
  ResetScroll();
  ResetEnemies();
  StopSoundHandle(titleMusic);
  PlaySoundHandle(stageMusic, kPlayLooped, kRestart);
}

static void EndStage(int nextScene) {
  scene = nextScene;
  sceneStartTime = GetMilliseconds(0);
  StopSoundHandle(stageMusic);
}

// The map's tiles and enemies while it lasts; in the pass in which the scroll reaches the
// map's end, the formation takes the stage until the stage ends.
static void UpdateStage() {
  const int mapEnd = mapWidth * kTileSize;
  if (!formationPhase && scrollX < mapEnd) {
    DrawMapAndScroll();
    UpdateEnemies();
  }
  if (!formationPhase && scrollX == mapEnd) {
    SetUpFormation();
    scrollX = kFormationSentinel;
    formationPhase = true;
  }
  if (formationPhase) {
    UpdateFormation(1);
    if (IsCoreDestroyed() == 1) EndStage(kSceneClear);
  }
}

// An enemy bullet, or a wall while the map lasts, ends the game; it wins over a core
// destroyed in the same pass.
void RunPlayScene() {
  DrawImageAt(0, 0, backImage, 0);
  UpdatePlayer(1);
  UpdatePlayerShots();
  UpdateStage();
  UpdateEnemyBullets();
  DrawEffects();
  if (CheckCollisions() == 1 || (!formationPhase && CheckPlayerWall() == 1)) {
    EndStage(kSceneGameOver);
    PlaySoundHandle(gameOverSound, kPlayOnce, kRestart);
  }
}

static void ReturnToTitleInTime() {
  if (GetMilliseconds(0) - sceneStartTime > kEndingMilliseconds) {
    scene = kSceneTitle;
    PlaySoundHandle(titleMusic, kPlayLooped, kRestart);
  }
}

// Bursts follow one another around the ship with no pass left empty. A burst draws its x
// offset before its y offset.
static void DrawBurst() {
  if (bigExplosion.life == 0) {
    SetFields(bigExplosion, {.x = player.x + (GetRandomUpTo(kBurstSpread) - kBurstSpread / 2),
                             .y = player.y + (GetRandomUpTo(kBurstSpread) - kBurstSpread / 2),
                             .life = kBurstFrames});
  }
  if (bigExplosion.life > 0) {
    const uint32_t picture =
        frameCount / kBurstPictureFrames % static_cast<uint32_t>(bigExplosion.imageCount);
    DrawImageAt(static_cast<int>(bigExplosion.x), static_cast<int>(bigExplosion.y),
                bigExplosion.images[picture], 1);
    --bigExplosion.life;
  }
}

void RunGameOverScene() {
  DrawImageAt(0, 0, overImage, 0);
  UpdatePlayer(0);
  DrawBurst();
  ReturnToTitleInTime();
}

void RunClearScene() {
  DrawImageAt(0, 0, clearImage, 0);
  UpdatePlayer(0);
  UpdateClearDebris();
  ReturnToTitleInTime();
}

bool IsFormationPhase() { return formationPhase; }

void RunCurrentScene() {
  switch (scene) {
    case kSceneTitle:
      RunTitleScene();
      break;
    case kScenePlay:
      RunPlayScene();
      break;
    case kSceneGameOver:
      RunGameOverScene();
      break;
    case kSceneClear:
      RunClearScene();
      break;
  }
}
