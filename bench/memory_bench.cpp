// Memory: the peak resident memory of the game played in the headless host with the
// real media (title, then the stage with fire held, until the window closes), against
// the bytes its pictures and sounds take decoded plus 32 MB for everything else.
//
// With "--copies" it checks instead, in a fresh process, that a sound opened with ten
// buffers holds one copy of its samples: the resident memory it adds over its samples.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "figures.h"
#include "headless_host.h"
#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace {

constexpr double kAllowanceMb = 32.0;
constexpr double kBytesPerMb = 1024.0 * 1024.0;
constexpr double kTargetCopies = 1.0;
constexpr double kCopiesSlack = 0.1;  // the file's bytes and the allocator's rounding

constexpr uint64_t kPressTick = 40;    // the title waits from tick 30 on
constexpr uint64_t kCloseTick = 1500;  // 25 s of play at 60 frames a second
constexpr int kMostBuffers = 10;

constexpr const char* kLongestMusic = "media\\Movement Proposition.mp3";

double ResidentMb() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kBytesPerMb;
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / kBytesPerMb;
}

// The samples of a sound as the kit holds them, in the host's format; 0 on failure.
std::size_t DecodedSoundBytes(const char* path, const kit::AudioFormat& format) {
  kit::DecodedSound sound;
  if (!bench::DecodeAsTheKitHolds(path, format, sound)) return 0;
  return sound.samples.size() * sizeof(int16_t);
}

int MeasurePeak() {
  kit::HeadlessHost::Options options;
  options.captureAudio = false;
  static kit::HeadlessHost host(options);
  host.onTick = [](uint64_t tick) {
    kit::SetKeyDown(kit::scan::kZ, tick == kPressTick || tick > kPressTick + 1);
    if (tick == kCloseTick) host.CloseWindow();
  };
  kit::InstallHost(&host);
  if (WinMain(nullptr, nullptr, nullptr, 0) != 0 || host.Presents() < kCloseTick / 2) {
    std::fprintf(stderr, "the game did not play its stage to the end of the run\n");
    return 1;
  }
  const double peakMb = PeakResidentMb();

  const bench::MediaBytes media = bench::DecodedMedia(host.Audio());
  const double pixelsMb = static_cast<double>(media.pixels) / kBytesPerMb;
  const double samplesMb = static_cast<double>(media.samples) / kBytesPerMb;
  const double limitMb = pixelsMb + samplesMb + kAllowanceMb;
  bench::PrintRow("Headless peak resident memory, title and 25 s of stage with fire held: " +
                      bench::Fixed(peakMb, 1) + " MB",
                  "decoded pixels + samples + " + bench::Fixed(kAllowanceMb, 0) + " MB: " +
                      bench::Fixed(pixelsMb, 1) + " + " + bench::Fixed(samplesMb, 1) + " + " +
                      bench::Fixed(kAllowanceMb, 0) + " = " + bench::Fixed(limitMb, 1) + " MB",
                  bench::Fixed(peakMb / limitMb, 2), "<= 1.0", bench::Judge(peakMb <= limitMb));
  return 0;
}

int MeasureCopies() {
  kit::HeadlessHost::Options options;
  options.captureAudio = false;
  static kit::HeadlessHost host(options);
  kit::InstallHost(&host);
  if (StartKit() != 0) return 1;
  const double beforeMb = ResidentMb();
  const SoundHandle music = OpenSoundFile(kLongestMusic, kMostBuffers);
  // The music decodes on a thread of its own; a stop waits for its samples.
  if (music == -1 || StopSoundHandle(music) == -1) return 1;
  const double addedMb = ResidentMb() - beforeMb;
  const double samplesMb =
      static_cast<double>(DecodedSoundBytes(kLongestMusic, host.Audio())) / kBytesPerMb;
  if (samplesMb <= 0) return 1;
  const double copies = addedMb / samplesMb;
  bench::PrintRow(
      "Resident memory a sound opened with 10 buffers adds: " + bench::Fixed(addedMb, 1) + " MB",
      "its samples: " + bench::Fixed(samplesMb, 1) + " MB", bench::Fixed(copies, 2),
      "<= " + bench::Fixed(kTargetCopies + kCopiesSlack, 1),
      bench::Judge(copies <= kTargetCopies + kCopiesSlack));
  EndKit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::MediaPresent()) return 1;
  if (argc > 1 && std::string(argv[1]) == "--copies") return MeasureCopies();
  return MeasurePeak();
}
