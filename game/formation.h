// The 42-cell formation that takes the stage when the map has scrolled by.
#pragma once

#include "../platform/kit.h"

// Each update of a step moves the origin by dx and dy when the formation is moving, and the step
// holds for frames + 1 updates.
struct MoveStep {
  int frames;
  int dx;
  int dy;
};

constexpr int kFormationColumns = 7;
constexpr int kFormationRows = 6;
constexpr int kFormationCells = kFormationColumns * kFormationRows;
constexpr int kMoveSteps = 15;
// The layout's "C", at row 3, column 5 (3 * 7 + 5); IsCoreDestroyed reports 1 once its life is 0.
constexpr int kCoreCell = 26;

extern int formationX;
extern int formationY;
extern int moveIndex;
extern int moveFramesLeft;
extern const MoveStep moveTable[kMoveSteps];
extern const char formationLayout[kFormationCells + 1];
extern ImageHandle formationImages[kFormationCells];

int LoadEnemyImages();
void SetUpFormation();
void UpdateFormation(int moving);
int IsCoreDestroyed();
void UpdateClearDebris();
