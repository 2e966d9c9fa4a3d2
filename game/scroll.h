// The map scrolling in from the right, its tiles, and the ship's wall test.
#pragma once

extern int scrollX;     // the map x at the screen's left edge
extern int scrollStep;  // pixels a frame: 2, or 1 in Half Mode

void ResetScroll();
void DrawMapAndScroll();
int CheckPlayerWall();
