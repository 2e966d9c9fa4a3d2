// The little-endian integers of the file formats that the kit's decoders check
// before a library reads them: BMP headers and WAV chunk lengths.
#pragma once

#include <cstdint>

namespace kit {

inline uint32_t ReadLittle16(const uint8_t* at) { return at[0] | at[1] << 8; }

inline uint32_t ReadLittle32(const uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace kit
