// The map reader on any file: it gives a width of 1 to 1020 and rows of that width,
// or 0, and never reads or writes outside its rows.
#include <cstddef>
#include <cstdint>

#include "fuzz/stage_file.h"
#include "game/map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzz::WriteStageFile(data, size);
  const int width = LoadMap(path, "media\\map01.bmp");
  fuzz::Check(width >= 0 && width <= kMaxMapWidth);
  if (width == 0) return 0;
  fuzz::Check(width == mapWidth);
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = -1; column <= width; ++column) {
      const bool solid = IsSolidCell(row, column);
      fuzz::Check(!solid || (column >= 0 && column < width));
    }
  }
  return 0;
}
