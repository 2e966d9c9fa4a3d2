#include "formation.h"

int formationX;
int formationY;
int moveIndex;
int moveFramesLeft;
const MoveStep moveTable[kMoveSteps] = {};
const char formationLayout[kFormationCells + 1] = "BNNHNHNHNNNNNNSSSNNNNBSSSSCNSSSNNNNHNNHNHN";
ImageHandle formationImages[kFormationCells];

int LoadEnemyImages() { return 0; }
void SetUpFormation() {}
void UpdateFormation(int) {}
int IsCoreDestroyed() { return 0; }
void UpdateClearDebris() {}
