// The least any SDL2 game pays to show 640 x 480 frames on this screen with sound: the
// anchor of the desktop host's figures. It does what the desktop host does for the
// player, with nothing of the kit and nothing more: SDL's video, game controller and
// audio started; one window made for OpenGL, hidden, borderless and full screen over
// the display's bounds, shown once the renderer and the audio device are ready; a
// streaming 640 x 480 texture, scaled up by the smallest whole factor that reaches its
// place with nearest-neighbour into a texture of its own and from there to its place
// linearly (or straight to its place at a whole factor); the audio device the host asks
// for, its callback writing silence, so it pays for an audio thread as any game with
// sound does; and each present paced by sleeping to the next refresh deadline.
//
//   bench_bare_sdl IDLE_SECONDS PLAY_SECONDS
//
// It presents a first frame; then, for IDLE_SECONDS, waits for events with nothing new
// to show; then, for PLAY_SECONDS, presents a new frame every refresh, a box moving
// over a pattern. It reports (run_measures.h) the moment its first present returned,
// the refresh period it paces to, its output size, the CPU of the whole process while
// idle and while playing, each after a settling time, the work of each frame played
// (upload, scale and present; drawing the box and the pacing wait left out), the
// present intervals, and its peak resident memory.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../platform/sanitizer_pinning.h"
#include "run_measures.h"

// Linked in the sanitizer build alone, as for the game: there the leak check must not
// count as leaked what the GL driver held once closing the display unloads it.
namespace kit {
[[gnu::weak]] void KeepLibrariesLoaded();
}  // namespace kit

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kDefaultRefreshRate = 60;

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
constexpr int kAudioFrames = 1024;

constexpr int kBoxSize = 64;
constexpr int kBoxStep = 4;
constexpr int kBoxTop = 200;
constexpr uint32_t kBoxColour = 0xFFFFFF;

constexpr int64_t kNsPerSecond = 1'000'000'000;

struct Screen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* scaled = nullptr;  // the frame scaled up by a whole factor, when needed
  SDL_Rect place{};
  int outputWidth = 0;
  int outputHeight = 0;
};

void WriteSilence(void*, Uint8* stream, int length) { std::memset(stream, 0, length); }

bool Fail(const char* what) {
  std::fprintf(stderr, "bench_bare_sdl: %s: %s\n", what, SDL_GetError());
  return false;
}

// As large as fits in proportion, centred; the whole-factor texture when the place is
// not a whole multiple of the frame.
bool LayOut(Screen& screen) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(screen.renderer, &width, &height);
  screen.outputWidth = width;
  screen.outputHeight = height;
  SDL_Rect& place = screen.place;
  if (int64_t{width} * kHeight <= int64_t{height} * kWidth) {
    place.w = width;
    place.h = static_cast<int>(int64_t{width} * kHeight / kWidth);
  } else {
    place.w = static_cast<int>(int64_t{height} * kWidth / kHeight);
    place.h = height;
  }
  place.x = (width - place.w) / 2;
  place.y = (height - place.h) / 2;
  const int factor =
      std::max({1, (place.w + kWidth - 1) / kWidth, (place.h + kHeight - 1) / kHeight});
  const bool whole = place.w == factor * kWidth && place.h == factor * kHeight;
  if (!whole && factor > 1) {
    screen.scaled = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_TARGET, factor * kWidth, factor * kHeight);
    if (!screen.scaled) return Fail("cannot make the texture to scale in");
    SDL_SetTextureScaleMode(screen.scaled, SDL_ScaleModeLinear);
  }
  SDL_SetTextureScaleMode(screen.texture, SDL_ScaleModeNearest);
  return true;
}

bool Open(Screen& screen, SDL_AudioDeviceID& audio) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return Fail("no display");
  SDL_Rect bounds{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight};
  SDL_GetDisplayBounds(0, &bounds);
  screen.window = SDL_CreateWindow("bare", bounds.x, bounds.y, bounds.w, bounds.h,
                                   SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                       SDL_WINDOW_OPENGL);
  if (!screen.window) return Fail("no window");
  SDL_ShowCursor(SDL_DISABLE);
  screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
  if (!screen.renderer) return Fail("no renderer");
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!screen.texture || !LayOut(screen)) return Fail("no screen texture");

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail("no audio");
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kAudioChannels;
  wanted.samples = kAudioFrames;
  wanted.callback = WriteSilence;
  SDL_AudioSpec obtained;
  audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio == 0) return Fail("no audio device");
  SDL_PauseAudioDevice(audio, 0);
  SDL_ShowWindow(screen.window);
  return true;
}

void Close(Screen& screen, SDL_AudioDeviceID audio) {
  if (kit::KeepLibrariesLoaded) kit::KeepLibrariesLoaded();
  if (audio != 0) SDL_CloseAudioDevice(audio);
  if (screen.scaled) SDL_DestroyTexture(screen.scaled);
  if (screen.texture) SDL_DestroyTexture(screen.texture);
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  if (screen.window) SDL_DestroyWindow(screen.window);
  SDL_Quit();
}

// Upload, scale and present: what the frame's work counts.
void Show(Screen& screen, const std::vector<uint32_t>& frame) {
  SDL_UpdateTexture(screen.texture, nullptr, frame.data(), kWidth * sizeof(uint32_t));
  if (screen.scaled) {
    SDL_SetRenderTarget(screen.renderer, screen.scaled);
    SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
    SDL_SetRenderTarget(screen.renderer, nullptr);
  }
  SDL_RenderClear(screen.renderer);
  SDL_RenderCopy(screen.renderer, screen.scaled ? screen.scaled : screen.texture, nullptr,
                 &screen.place);
  SDL_RenderPresent(screen.renderer);
}

bool WindowClosed(const SDL_Event& event) {
  return event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

bool PictureLost(const SDL_Event& event) {
  return event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

// Waits for events until `end`, showing the frame again only when the window lost it.
// False once the window is closed.
bool WaitForEvents(Screen& screen, const std::vector<uint32_t>& frame, int64_t end) {
  for (int64_t now = bench::NowNs(); now < end; now = bench::NowNs()) {
    const int waitMs = static_cast<int>((end - now + 999'999) / 1'000'000);
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, waitMs)) continue;
    do {
      if (WindowClosed(event)) return false;
      if (PictureLost(event)) Show(screen, frame);
    } while (SDL_PollEvent(&event));
  }
  return true;
}

// The pattern under the box: something other than black to upload.
uint32_t Background(int x, int y) {
  return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) * 0x010101;
}

void DrawBox(std::vector<uint32_t>& frame, int left, bool box) {
  for (int y = kBoxTop; y < kBoxTop + kBoxSize; ++y) {
    for (int x = left; x < left + kBoxSize; ++x)
      frame[y * kWidth + x] = box ? kBoxColour : Background(x, y);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_bare_sdl IDLE_SECONDS PLAY_SECONDS\n");
    return 2;
  }
  const auto nsOf = [](const char* seconds) {
    return static_cast<int64_t>(std::atof(seconds) * kNsPerSecond);
  };
  const int64_t idleNs = nsOf(argv[1]);
  const int64_t playNs = nsOf(argv[2]);
  const auto settleNs = static_cast<int64_t>(bench::kSettleSeconds * kNsPerSecond);

  Screen screen;
  SDL_AudioDeviceID audio = 0;
  if (!Open(screen, audio)) {
    Close(screen, audio);
    return 1;
  }
  SDL_DisplayMode mode;
  const int rate =
      SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(screen.window), &mode) == 0 &&
              mode.refresh_rate > 0
          ? mode.refresh_rate
          : kDefaultRefreshRate;
  const int64_t period = kNsPerSecond / rate;

  std::vector<uint32_t> frame(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = Background(x, y);
  }
  Show(screen, frame);
  const int64_t firstPresent = bench::NowNs();
  bench::Report("first_present_ns", static_cast<double>(firstPresent));
  bench::Report("refresh_ms", static_cast<double>(period) / 1e6);
  bench::Report("output_width", screen.outputWidth);
  bench::Report("output_height", screen.outputHeight);

  bool open = true;
  if (idleNs > 0) {
    open = WaitForEvents(screen, frame, firstPresent + settleNs);
    bench::CpuMeter idle;
    idle.Start();
    open = open && WaitForEvents(screen, frame, firstPresent + settleNs + idleNs);
    bench::Report("idle_cpu_percent", idle.PercentOfACore());
  }

  if (playNs > 0 && open) {
    const int64_t start = bench::NowNs();
    bench::CpuMeter cpu;
    bench::FrameLog frames;
    bool timing = false;
    int64_t lastDeadline = 0;
    int box = 0;
    for (int64_t now = start; now < start + settleNs + playNs && open; now = bench::NowNs()) {
      if (!timing && now >= start + settleNs) {
        timing = true;
        cpu.Start();
      }
      SDL_Event event;
      while (SDL_PollEvent(&event)) open = open && !WindowClosed(event);
      DrawBox(frame, box * kBoxStep % (kWidth - kBoxSize), false);
      ++box;
      DrawBox(frame, box * kBoxStep % (kWidth - kBoxSize), true);

      const int64_t called = bench::NowNs();
      Show(screen, frame);
      const int64_t presented = bench::NowNs();
      // Deadlines one period apart, as the host keeps them: a late frame is made good
      // by the next, one more than a period late starts a new run.
      int64_t deadline = lastDeadline + period;
      if (lastDeadline == 0 || called > deadline + period) deadline = called + period;
      lastDeadline = deadline;
      bench::SleepUntilNs(deadline);
      if (timing) {
        frames.workMs.push_back(static_cast<double>(presented - called) / 1e6);
        frames.returnedNs.push_back(bench::NowNs());
      }
    }
    bench::Report("play_cpu_percent", cpu.PercentOfACore());
    bench::Report(frames);
  }
  bench::Report("peak_resident_mb", bench::PeakResidentMb());

  Close(screen, audio);
  return 0;
}
