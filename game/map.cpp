#include "map.h"

char mapRows[kMapRows][kMapRowBytes];
int mapWidth;
ImageHandle tileImages[kTilePieces];

int LoadMap(const char*, const char*) { return 0; }
bool IsSolidCell(int, int) { return false; }
