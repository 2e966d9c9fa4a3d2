// Turning a sound file's bytes into 16-bit samples, and those samples into the
// audio device's format. OpenSoundFile and the fuzz targets share this code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "large_buffer.h"

namespace kit {

// A sound longer than this, or whose file or decoded samples would take more
// bytes than this, is refused rather than held in memory.
constexpr int kMaxSoundSeconds = 10 * 60;
constexpr std::size_t kMaxSoundBytes = std::size_t{512} * 1024 * 1024;

// Interleaved signed 16-bit samples in the machine's byte order.
struct DecodedSound {
  LargeVector<int16_t> samples;
  int rate = 0;
  int channels = 0;

  std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// The checks that DecodeSound makes before it decodes a sample: the size, the format
// told by the content, a WAV's chunks and an Ogg file's pages. False, logged as
// DecodeSound logs it, when they fail; true does not promise that the decoding will
// succeed (an MP3's frames, say, are only read as they are decoded).
bool CheckSound(const char* name, std::span<const uint8_t> bytes);

// Decodes a whole WAV, MP3 or Ogg Vorbis file, told apart by its content. False,
// with the reason logged under `name`, when the bytes are none of these, are
// corrupt or truncated, hold no sound or exceed the limits above.
bool DecodeSound(const char* name, std::span<const uint8_t> bytes, DecodedSound& sound);

// Converts the samples in place to `rate` and `channels`; false, logged under
// `name`, when that cannot be done.
bool ConvertSound(const char* name, DecodedSound& sound, int rate, int channels);

}  // namespace kit
