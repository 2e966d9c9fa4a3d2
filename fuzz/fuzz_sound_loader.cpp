// The sound decoders (WAV, MP3, Ogg Vorbis) on any bytes, as OpenSoundFile hands them
// a file, then the conversion to the device's format: samples within the length
// cap, or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/host.h"
#include "platform/sound_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::DecodedSound sound;
  if (!kit::DecodeSound("fuzzed sound", std::span<const uint8_t>(data, size), sound)) return 0;
  const bool shaped =
      sound.rate > 0 && sound.channels > 0 && sound.samples.size() % sound.channels == 0 &&
      sound.Frames() <= static_cast<std::size_t>(sound.rate) * kit::kMaxSoundSeconds;
  if (!shaped) std::abort();
  const kit::AudioFormat device;
  if (!kit::ConvertSound("fuzzed sound", sound, device.rate, device.channels)) return 0;
  if (sound.rate != device.rate || sound.channels != device.channels ||
      sound.samples.size() % device.channels != 0) {
    std::abort();
  }
  return 0;
}
