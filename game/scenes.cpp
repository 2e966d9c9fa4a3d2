#include "scenes.h"

int scene = kSceneTitle;
uint32_t sceneStartTime;
Actor bigExplosion;

void RunTitleScene() {}
void RunPlayScene() {}
void RunGameOverScene() {}
void RunClearScene() {}
