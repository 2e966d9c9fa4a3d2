// The four scenes (title, play, game over, clear) and their transitions.
#pragma once

#include <cstdint>

#include "actor.h"

constexpr int kSceneTitle = 1;
constexpr int kScenePlay = 2;
constexpr int kSceneGameOver = 3;
constexpr int kSceneClear = 4;

constexpr int kFormationSentinel = 10000;  // scrollX from the formation's set-up on

extern int scene;
extern uint32_t sceneStartTime;  // clock reading when the stage ended
extern Actor bigExplosion;       // the game-over scene's bursts

void RunTitleScene();
void RunPlayScene();
void RunGameOverScene();
void RunClearScene();
void RunCurrentScene();  // the one pass of the scene that `scene` names

// From the pass in which the map's last column leaves the screen to the next stage start,
// the formation holds the stage: the map neither draws, spawns nor walls the ship.
bool IsFormationPhase();
