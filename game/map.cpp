// The stage map, read once at start-up from its text file: a width line, then the 15
// rows top to bottom, one character a column.
//
// Map authors rely on the reader taking each row as one read of exactly the width plus
// its CR LF: a width line of 8 or more characters, or a row longer than the width,
// shifts the rows after it, and the reader keeps that behaviour.
#include "map.h"

#include <cstdio>
#include <cstdlib>

#include "main.h"

char mapRows[kMapRows][kMapRowBytes];
int mapWidth;
ImageHandle tileImages[kTilePieces];

constexpr int kTilesAcross = 8;
constexpr int kTilesDown = 4;
constexpr int kWidthLineBytes = 10;    // up to 7 digits, the CR LF and the end mark
constexpr int kRowLineExtraBytes = 3;  // the CR LF and the end mark
constexpr const char* kReadError = "map.dat読み込みエラー";
constexpr int kReasonBytes = 160;
constexpr int kErrorLineBytes = 512;

static void ReportMapError(const char* mapPath, int line, const char* reason) {
  char text[kErrorLineBytes];
  std::snprintf(text, sizeof text, "%s: %s line %d: %s", kReadError, mapPath, line, reason);
  ReportError(text);
}

// The width line: at most 1020 columns; a width below 1 is no map.
static int ReadMapWidth(const char* mapPath, TextFileHandle file) {
  char line[kWidthLineBytes];
  if (ReadTextLine(line, kWidthLineBytes, file) == -1) {
    ReportMapError(mapPath, 1, "the file is empty; it must begin with the map width");
    return 0;
  }
  const long width = std::atol(line);
  if (width < 1) {
    char reason[kReasonBytes];
    std::snprintf(reason, sizeof reason,
                  "the map width \"%s\" is not a number of columns from 1 to 1020", line);
    ReportMapError(mapPath, 1, reason);
    return 0;
  }
  return width >= kMaxMapWidth ? kMaxMapWidth : static_cast<int>(width);
}

// Each row is read straight into its place. A short row leaves the rest of its cells as
// they were, which is empty: the map starts zeroed and the line reader writes nothing
// past the line's end.
static bool ReadMapRows(const char* mapPath, TextFileHandle file) {
  for (int row = 0; row < kMapRows; ++row) {
    if (ReadTextLine(mapRows[row], mapWidth + kRowLineExtraBytes, file) == -1) {
      char reason[kReasonBytes];
      std::snprintf(reason, sizeof reason, "the file ends before row %d (of rows 0 to %d)", row,
                    kMapRows - 1);
      ReportMapError(mapPath, row + 2, reason);
      return false;
    }
  }
  return true;
}

int LoadMap(const char* mapPath, const char* tilePicturePath) {
  LoadImagePieces(tilePicturePath, kTilePieces, kTilesAcross, kTilesDown, kTileSize, kTileSize,
                  tileImages);
  const TextFileHandle file = OpenReadFile(mapPath);
  if (file == 0) {
    PrintToScreen(kReadError);
    char text[kErrorLineBytes];
    std::snprintf(text, sizeof text, "%s: cannot open the stage map; %s", kReadError,
                  kStartFromTheMediaFolder);
    ReportError(text);
    return 0;
  }
  mapWidth = ReadMapWidth(mapPath, file);
  const bool complete = mapWidth > 0 && ReadMapRows(mapPath, file);
  CloseReadFile(file);
  return complete ? mapWidth : 0;
}

bool IsSolidCell(int row, int column) {
  if (row < 0 || row >= kMapRows || column < 0 || column >= mapWidth) return false;
  const char cell = mapRows[row][column];
  return cell >= 'A' && cell <= 'Z';
}
