// The stage map: 15 rows of tile letters and enemy digits, read from its file.
#pragma once

#include "../platform/kit.h"

constexpr int kMapRows = 15;
constexpr int kMapRowBytes = 1024;
constexpr int kMaxMapWidth = 1020;  // a row and its CR LF must fit the row's bytes
constexpr int kTileSize = 32;
constexpr int kTilePieces = 32;

// Byte c of row r is the cell of column c: "A" to "Z" a solid tile, "1" to "9" an enemy,
// anything else empty. Only columns 0 to mapWidth - 1 count.
extern char mapRows[kMapRows][kMapRowBytes];
extern int mapWidth;
extern ImageHandle tileImages[kTilePieces];

// The map's width (1..1020), or 0 when the file cannot be read.
int LoadMap(const char* mapPath, const char* tilePicturePath);

bool IsSolidCell(int row, int column);  // a letter inside the map
