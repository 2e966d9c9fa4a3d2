#include "patterns.h"

PatternStep patterns[kEnemyTypes][kMaxPatternSteps];
int patternStepCounts[kEnemyTypes];
ImageHandle enemyImages[kEnemyTypes * 2];

int LoadEnemyPatterns(const char*, const char*) { return 0; }
