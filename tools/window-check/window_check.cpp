// Opens the desktop host in a window through the kit, as the game does, and checks
// the two things a test machine can see of it: 30 presents take as long as 30
// refreshes at 60 Hz, and a sound reaches the audio device.
//
// Usage: window-check SOUND.wav, with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE
// naming the file the device writes (tests/window/window_check.sh sets it all up).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit.h"
#include "sdl_host.h"

namespace {

constexpr int kTimedPresents = 30;
constexpr uint32_t kExpectedMs = 500;  // 30 refreshes at 60 Hz
constexpr uint32_t kToleranceMs = 2;
constexpr int kSoundPresents = 45;  // long enough for the device to play the whole sound
constexpr int kLoudEnough = 1000;   // peak sample that counts as sound, not silence

// The loudest signed 16-bit sample in a raw file.
int PeakSample(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                (static_cast<uint8_t>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  const char* audioFile = std::getenv("SDL_DISKAUDIOFILE");
  if (argc != 2 || !audioFile) {
    std::fprintf(stderr, "usage: SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE window-check SOUND\n");
    return 2;
  }

  static kit::SdlHost host;
  kit::InstallHost(&host);
  ChangeWindowMode(1);
  if (StartKit() != 0) return 1;

  const uint32_t start = GetMilliseconds(0);
  for (int i = 0; i < kTimedPresents; ++i) PresentFrame();
  const uint32_t took = GetMilliseconds(0) - start;
  std::printf("%d presents took %u ms (expected %u +- %u)\n", kTimedPresents, took, kExpectedMs,
              kToleranceMs);

  const SoundHandle sound = OpenSoundFile(argv[1], 1);
  PlaySoundHandle(sound, 1, 0);
  SetDrawTarget(kDrawTargetBackBuffer);
  for (int i = 0; i < kSoundPresents && ProcessMessage() == 0; ++i) {
    ClearDrawTarget();
    DrawRectangle(i * 8, 200, i * 8 + 64, 264, MakeColorValue(255, 160, 0), 1);
    PresentFrame();
  }
  EndKit();

  const int peak = PeakSample(audioFile);
  std::printf("sound: %s, loudest sample %d (at least %d expected)\n",
              sound == -1 ? "could not be opened" : "played", peak, kLoudEnough);

  const bool paced = took + kToleranceMs >= kExpectedMs && took <= kExpectedMs + kToleranceMs;
  return paced && sound != -1 && peak >= kLoudEnough ? 0 : 1;
}
