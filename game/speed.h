// The speed table: nominal speeds 0..19 in pixels a frame, measured from the display.
#pragma once

constexpr int kSpeedCount = 20;

// Entry i is i x 16.67 / T pixels a frame, T being the display's average milliseconds
// a frame; entry 0 stays 0, so nominal speed 0 stands still.
extern float speedTable[kSpeedCount];

void MeasureSpeedTable();
bool IsHalfMode();  // a display of about 25 ms a frame or slower
