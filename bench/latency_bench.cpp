// Sound latency through the kit's mixer: how many frames of the mix pass between
// PlaySoundHandle and the sound's first samples, with the call made at many points of
// the device's buffer cycle. The headless host mixes exactly the audio its virtual
// time covers, in pieces of one device buffer at most, as a device's callback would.
//
// Then what one device buffer costs the audio callback: the whole mix of the stage
// music under the explosion's three buffers, and the mix bus's knee alone bending
// every sample of a buffer, its worst case.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "figures.h"
#include "headless_host.h"
#include "kit.h"
#include "kit_internal.h"
#include "mix_bus.h"

namespace {

constexpr const char* kSound = "media\\shoot22.wav";
constexpr int kTrials = 40;
constexpr int kListenMs = 100;
constexpr const char* kStageMusic = "media\\Movement Proposition.mp3";
constexpr const char* kExplosion = "media\\don18_c.wav";
constexpr int kTimedBuffers = 4000;
constexpr int kExplosionBuffers = 3;
constexpr int kBuffersBetweenExplosions = 6;  // about the clear scene's 8 frames of 60 a second
constexpr double kTargetKneeMicroseconds = 5.0;
constexpr uint32_t kSumsSeed = 7;
constexpr int32_t kLoudestSum = 10 * 32768;  // ten voices at full scale

// The first frame of the sound, as the kit holds it, that is not silent.
long FirstSoundingFrame(const kit::AudioFormat& format) {
  kit::DecodedSound sound;
  if (!bench::DecodeAsTheKitHolds(kSound, format, sound)) return -1;
  const auto first = std::ranges::find_if(sound.samples, [](int16_t s) { return s != 0; });
  if (first == sound.samples.end()) return -1;
  return static_cast<long>(first - sound.samples.begin()) / format.channels;
}

// The median time of `work` over kTimedBuffers calls, in microseconds.
template <typename Work>
double MedianMicroseconds(Work work) {
  std::vector<double> times(kTimedBuffers);
  for (double& time : times) {
    const auto start = std::chrono::steady_clock::now();
    work();
    time =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  std::nth_element(times.begin(), times.begin() + kTimedBuffers / 2, times.end());
  return times[kTimedBuffers / 2];
}

// The stage music with the explosion played again and again over it, all three of its
// buffers sounding, one device buffer mixed at a time.
double MixOfABurst(const kit::AudioFormat& format) {
  const SoundHandle music = OpenSoundFile(kStageMusic, kExplosionBuffers);
  const SoundHandle explosion = OpenSoundFile(kExplosion, kExplosionBuffers);
  if (music == -1 || explosion == -1) return -1;
  PlaySoundHandle(music, kPlayLooped, kRestart);
  std::vector<int16_t> out(static_cast<std::size_t>(format.bufferFrames) * format.channels);
  int buffers = 0;
  const double median = MedianMicroseconds([&] {
    if (buffers++ % kBuffersBetweenExplosions == 0) {
      PlaySoundHandle(explosion, kPlayOnce, kRestart);
    }
    kit::MixAudio(out.data(), format.bufferFrames);
  });
  StopSoundHandle(music);
  StopSoundHandle(explosion);
  return median;
}

// Sums spread at random between the knee and ten voices at full scale, on both sides of
// silence, so that every sample is bent and no branch can be foreseen.
double KneeBendingEverySample(const kit::AudioFormat& format) {
  std::mt19937 random(kSumsSeed);
  std::uniform_int_distribution<int32_t> size(kit::kKneeThreshold + 1, kLoudestSum);
  std::vector<int32_t> sums(static_cast<std::size_t>(format.bufferFrames) * format.channels);
  for (int32_t& sum : sums) sum = random() % 2 ? size(random) : -size(random);
  std::vector<int16_t> out(sums.size());
  return MedianMicroseconds([&] {
    for (std::size_t i = 0; i < sums.size(); ++i) out[i] = kit::SoftKnee(sums[i]);
    // Read back, so the compiler cannot drop the loop.
    asm volatile("" : : "r"(out.data()) : "memory");
  });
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
  const double burst = MixOfABurst(format);
  EndKit();
  // The headless host mixes as the call returns, so this shows the mixer's own delay
  // alone; the device's is the desktop benchmark's.
  bench::PrintFigure("Headless, PlaySoundHandle to first samples in the mix, worst (frames)",
                     std::to_string(worst), "-", bench::Verdict::kPrintedOnly);
  if (burst < 0) {
    std::fprintf(stderr, "%s or %s cannot be played\n", kStageMusic, kExplosion);
    return 1;
  }
  const std::string buffer = std::to_string(format.bufferFrames) + " frames";
  bench::PrintFigure("Mixing " + buffer + ": the stage music under 3 explosions, median (us)",
                     bench::Fixed(burst, 1), "", bench::Verdict::kPrintedOnly);
  const double knee = KneeBendingEverySample(format);
  bench::PrintFigure("The mix's knee bending every sample of " + buffer + ", median (us)",
                     bench::Fixed(knee, 1), "<= " + bench::Fixed(kTargetKneeMicroseconds, 0),
                     bench::Judge(knee <= kTargetKneeMicroseconds));
  return 0;
}
