// The speed table: nominal speeds 0..19 in pixels a frame, measured from the display.
#pragma once

constexpr int kSpeedCount = 20;

extern float speedTable[kSpeedCount];

void MeasureSpeedTable();
bool IsHalfMode();  // a display of about 25 ms a frame or slower
