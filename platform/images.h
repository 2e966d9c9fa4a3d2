// Turning picture files into pixels: BMP, PNG and JPEG, told apart by their first
// bytes rather than by their names. Every decoder is bounded by the caps below, so a
// corrupt, truncated or absurdly large file is refused with a reason, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "large_buffer.h"

namespace kit {

constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = 32 * 1024 * 1024;
constexpr std::size_t kMaxPictureFileBytes = 256 * 1024 * 1024;

struct Picture {
  int width = 0;
  int height = 0;
  LargeVector<uint32_t> pixels;  // 0x00RRGGBB, row after row from the top
};

// Decodes a whole picture file held in memory. False, with the reason in `error`,
// when the bytes are no BMP, PNG or JPEG, are damaged or exceed the caps.
bool DecodePicture(const uint8_t* bytes, std::size_t size, Picture& picture, std::string& error);

// Reads and decodes the picture at a path as the game writes it; on failure logs the
// file and the reason and returns false.
bool LoadPicture(const char* path, Picture& picture);

}  // namespace kit
