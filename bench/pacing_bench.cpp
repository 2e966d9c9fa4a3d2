// Pacing: the 30 presents that the game times at start-up for its speed table, on the
// kit's millisecond clock as the game reads it; then 600 presents of the desktop
// host, each of a drawn frame as the main loop shows it, timed between the returns
// of PresentFrame. Run under Xvfb with
// SDL_VIDEODRIVER=x11, where nothing waits for a retrace and the host keeps time to
// the display's refresh rate itself. Also the audio device's buffer, as the host
// obtained it (SDL's disk or dummy driver does there).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "figures.h"
#include "host.h"
#include "kit.h"
#include "sdl_host.h"

namespace {

constexpr int kSpeedTablePresents = 30;
constexpr uint32_t kSpeedTableToleranceMs = 2;
constexpr int kPresents = 600;
constexpr int kDefaultRefreshRate = 60;  // what the host takes when none is reported
constexpr double kTargetOffsetMs = 0.3;
constexpr double kLongIntervalMs = 20.0;
constexpr int kTargetBufferFrames = 1024;
constexpr int kBoxSize = 64;
constexpr int kBoxStep = 4;

double RefreshPeriodMs() {
  SDL_DisplayMode mode;
  const int rate = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : kDefaultRefreshRate;
  return 1000.0 / rate;
}

}  // namespace

int main() {
  static kit::SdlHost host;
  kit::InstallHost(&host);
  if (StartKit() != 0) {
    std::fprintf(stderr, "the desktop host does not start (is DISPLAY set?)\n");
    return 1;
  }
  const uint32_t speedTableStart = GetMilliseconds(0);
  for (int i = 0; i < kSpeedTablePresents; ++i) PresentFrame();
  const uint32_t speedTableMs = GetMilliseconds(0) - speedTableStart;

  SetDrawTarget(kDrawTargetBackBuffer);
  const uint32_t white = MakeColorValue(255, 255, 255);

  std::vector<std::chrono::steady_clock::time_point> returns;
  returns.reserve(kPresents);
  for (int i = 0; i < kPresents; ++i) {
    ClearDrawTarget();
    const int x = i * kBoxStep % (640 - kBoxSize);
    DrawRectangle(x, 200, x + kBoxSize, 200 + kBoxSize, white, 1);
    PresentFrame();
    returns.push_back(std::chrono::steady_clock::now());
    ProcessMessage();
  }
  std::vector<double> intervals;
  for (std::size_t i = 1; i < returns.size(); ++i) {
    intervals.push_back(
        std::chrono::duration<double, std::milli>(returns[i] - returns[i - 1]).count());
  }
  const long longOnes =
      std::ranges::count_if(intervals, [](double ms) { return ms > kLongIntervalMs; });
  std::ranges::sort(intervals);
  const double median = intervals[intervals.size() / 2];
  const double period = RefreshPeriodMs();
  const int bufferFrames = kit::CurrentHost().Audio().bufferFrames;
  EndKit();

  const double speedTableTarget = kSpeedTablePresents * period;
  bench::PrintFigure(
      std::to_string(kSpeedTablePresents) + " presents timed for the speed table (ms)",
      std::to_string(speedTableMs),
      bench::Fixed(speedTableTarget, 0) + " +- " + std::to_string(kSpeedTableToleranceMs),
      bench::Judge(std::fabs(speedTableMs - speedTableTarget) <= kSpeedTableToleranceMs));
  bench::PrintFigure("present interval, median (ms)", bench::Fixed(median, 3),
                     bench::Fixed(period, 3) + " +- " + bench::Fixed(kTargetOffsetMs, 1),
                     bench::Judge(std::fabs(median - period) <= kTargetOffsetMs));
  bench::PrintFigure("present intervals over 20 ms (%)",
                     bench::Fixed(100.0 * static_cast<double>(longOnes) / intervals.size(), 2), "-",
                     bench::Verdict::kPrintedOnly);
  bench::PrintFigure("audio device buffer (frames)", std::to_string(bufferFrames),
                     "<= " + std::to_string(kTargetBufferFrames),
                     bench::Judge(bufferFrames <= kTargetBufferFrames));
  return 0;
}
