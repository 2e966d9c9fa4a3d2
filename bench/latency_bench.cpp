// Sound latency through the kit's mixer: how many frames of the mix pass between
// PlaySoundHandle and the sound's first samples, with the call made at many points of
// the device's buffer cycle. The headless host mixes exactly the audio its virtual
// time covers, in pieces of one device buffer at most, as a device's callback would.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"
#include "headless_host.h"
#include "kit.h"
#include "kit_internal.h"

namespace {

constexpr const char* kSound = "media\\shoot22.wav";
constexpr int kTrials = 40;
constexpr int kListenMs = 100;

// The first frame of the sound, as the kit holds it, that is not silent.
long FirstSoundingFrame(const kit::AudioFormat& format) {
  kit::DecodedSound sound;
  if (!bench::DecodeAsTheKitHolds(kSound, format, sound)) return -1;
  const auto first = std::ranges::find_if(sound.samples, [](int16_t s) { return s != 0; });
  if (first == sound.samples.end()) return -1;
  return static_cast<long>(first - sound.samples.begin()) / format.channels;
}

}  // namespace

int main() {
  if (!bench::MediaPresent()) return 1;
  static kit::HeadlessHost host;
  kit::InstallHost(&host);
  if (StartKit() != 0) return 1;
  const kit::AudioFormat format = host.Audio();
  const SoundHandle sound = OpenSoundFile(kSound, 1);
  const long lead = FirstSoundingFrame(format);
  if (sound == -1 || lead < 0) {
    std::fprintf(stderr, "%s cannot be played\n", kSound);
    return 1;
  }

  long worst = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    // A wait of 1 to 40 ms first, so the call lands at a different point each time.
    host.PumpEvents(trial + 1);
    host.ClearCapturedAudio();
    PlaySoundHandle(sound, kPlayOnce, kRestart);
    host.PumpEvents(kListenMs);
    const std::vector<int16_t>& mix = host.CapturedAudio();
    const auto first = std::ranges::find_if(mix, [](int16_t s) { return s != 0; });
    const long delay = first == mix.end()
                           ? static_cast<long>(mix.size()) / format.channels
                           : static_cast<long>(first - mix.begin()) / format.channels - lead;
    worst = std::max(worst, delay);
    StopSoundHandle(sound);
  }
  EndKit();
  bench::PrintFigure("PlaySoundHandle to first samples in the mix, worst (frames)",
                     std::to_string(worst), "<= " + std::to_string(format.bufferFrames),
                     bench::Judge(worst <= format.bufferFrames));
  return 0;
}
