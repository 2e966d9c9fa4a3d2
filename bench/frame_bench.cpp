// The heavy play pass (bench/heavy_frame.h) beside the least that drawing its pixels
// could cost. The pass is the main loop's without the present, in the headless host
// with the real media. The floor copies as many pixels as the pass's drawing covers,
// counted from the operations the kit records during one pass, row by row with memcpy
// into the back buffer: 640-pixel rows, the cheapest shape those pixels could take.
//
// In the real loop the pacer sleeps about a refresh period between passes, and a pass
// after that sleep finds its pictures and the back buffer cooled. So pass and floor
// are timed in turn, repetition by repetition, each on a tick of its own one refresh
// period after the one before: both start as cold as a pass of the real loop, and
// noise falls on both alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "heavy_frame.h"
#include "kit.h"
#include "kit_internal.h"
#include "timing.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 300;
constexpr int kRefreshRate = 60;  // the pacer's, on a display that reports none
constexpr Clock::duration kRefreshPeriod =
    std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / kRefreshRate;
constexpr double kTargetMedianMs = 1.0;
constexpr double kTargetFloorRatio = 2.2;

// Ticks one refresh period apart, as the pacer keeps its deadlines; a tick already
// past starts a new run of them.
class Ticks {
 public:
  void SleepToNext() {
    next_ = std::max(next_ + kRefreshPeriod, Clock::now());
    std::this_thread::sleep_until(next_);
  }

 private:
  Clock::time_point next_ = Clock::now();
};

void CopyFloor(const std::vector<uint32_t>& source, long pixels) {
  uint32_t* back = kit::MutableBackBuffer();
  for (long done = 0, row = 0; done < pixels; done += kit::kScreenWidth, ++row) {
    const long offset = (row % kit::kScreenHeight) * kit::kScreenWidth;
    const long count = std::min<long>(kit::kScreenWidth, pixels - done);
    std::memcpy(back + offset, source.data() + offset, count * sizeof(uint32_t));
  }
  // The copies go to memory the program reads back; keep the compiler from eliding them.
  asm volatile("" : : "r"(back) : "memory");
}

}  // namespace

int main() {
  if (!bench::StartHeadlessHeavyFrame()) return 1;

  const long pixels = bench::CoveredPixels(bench::RecordHeavyPass());
  std::vector<uint32_t> source(static_cast<std::size_t>(kit::kScreenWidth) * kit::kScreenHeight);
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = static_cast<uint32_t>(i * 2654435761u);
  }

  std::vector<double> passMs;
  std::vector<double> floorMs;
  Ticks ticks;
  for (int i = 0; i < kRepetitions; ++i) {
    bench::RestoreHeavyFrame();
    ticks.SleepToNext();
    passMs.push_back(bench::MillisecondsOf(bench::RunPass));
    ticks.SleepToNext();
    floorMs.push_back(bench::MillisecondsOf([&] { CopyFloor(source, pixels); }));
  }

  const double pass = bench::Median(passMs);
  const double floor = bench::Median(floorMs);
  bench::PrintFigure("heavy pass after a refresh-long sleep, median (ms)", bench::Fixed(pass, 3),
                     "<= " + bench::Fixed(kTargetMedianMs, 1),
                     bench::Judge(pass <= kTargetMedianMs));
  bench::PrintRow("heavy pass after a refresh-long sleep, median (ms): " + bench::Fixed(pass, 3),
                  "memcpy floor, the " + std::to_string(pixels) +
                      " px it draws, median (ms): " + bench::Fixed(floor, 3),
                  bench::Fixed(pass / floor, 2), "<= " + bench::Fixed(kTargetFloorRatio, 1),
                  bench::Judge(pass / floor <= kTargetFloorRatio));
  EndKit();
  return 0;
}
