// The game's stage files are read from disk, so the fuzzed bytes go through a file
// too: one per process in the working folder (best on a memory file system, as
// scripts/fuzz arranges), rewritten for each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/fake_kit.h"

namespace fuzz {

inline const std::string& StageFilePath() {
  static const std::string path = "tilewing-fuzz-" + std::to_string(getpid()) + ".dat";
  return path;
}

// Writes the input as the stage file and gives its path. The recording stand-in for
// the kit starts fresh each time, so its record of calls does not grow.
inline const char* WriteStageFile(const uint8_t* data, size_t size) {
  fake::Reset();
  std::FILE* file = std::fopen(StageFilePath().c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  return StageFilePath().c_str();
}

inline void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace fuzz
