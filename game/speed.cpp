#include "speed.h"

float speedTable[kSpeedCount];

void MeasureSpeedTable() {}
bool IsHalfMode() { return false; }
