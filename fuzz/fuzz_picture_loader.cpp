// The picture decoders (BMP, PNG, JPEG) on any bytes, as LoadImageFile hands them a
// file: a picture within the caps with every pixel there, or a refusal with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::Picture picture;
  std::string error;
  if (!kit::DecodePicture(data, size, picture, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const bool withinCaps = picture.width > 0 && picture.height > 0 &&
                          picture.width <= kit::kMaxPictureSide &&
                          picture.height <= kit::kMaxPictureSide;
  const bool whole =
      picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height;
  if (!withinCaps || !whole) std::abort();
  // The back buffer's format has no alpha: the top byte of every pixel is 0.
  uint32_t any = 0;
  for (uint32_t pixel : picture.pixels) any |= pixel;
  if (any > 0x00FFFFFF) std::abort();
  return 0;
}
