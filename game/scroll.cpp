#include "scroll.h"

int scrollX;
int scrollStep = 2;

void ResetScroll() {}
void DrawMapAndScroll() {}
int CheckPlayerWall() { return 0; }
