// The enemy types' movement patterns, read from their file.
#pragma once

#include "../platform/kit.h"

constexpr int kEnemyTypes = 8;
constexpr int kMaxPatternSteps = 30;

// Speed codes from kMinAimedSpeed up aim at the ship, at the speed table's entry
// speedX / kAimedSpeedDivisor; those below name a fixed speed, negative going left or up.
constexpr int kMinAimedSpeed = 20;
constexpr int kAimedSpeedDivisor = 100;

struct PatternStep {
  int frames;  // the step lasts frames + 1 frames (one when 0 or less)
  int speedX;  // -19..19 fixed; 20..1999 aimed at the ship
  int speedY;  // -19..19, fixed steps only
};

extern PatternStep patterns[kEnemyTypes][kMaxPatternSteps];
extern int patternStepCounts[kEnemyTypes];
extern ImageHandle enemyImages[kEnemyTypes * 2];

// The number of types read, or 0 when the file cannot be read or is refused.
int LoadEnemyPatterns(const char* patternPath, const char* enemyPicturePath);
